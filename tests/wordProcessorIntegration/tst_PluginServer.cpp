/*
 * Checks how a PluginServer passes its one active connection from one question or dialog to the
 * next. Typically a test takes an id from nextConnectionId(), starts an interaction with it,
 * answers through a dialog or a server call, and expects the answering signal and then an active
 * id of -1. The active id, the editor widget and the import dialog are all state of the server, so
 * tests that need a server build their own fixture. A modal dialog is handled by an answerer that
 * has to be set up before the blocking call.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "PluginServerFixture.h"
#include "wordProcessorIntegration/CitationEditor.h"
#include "wordProcessorIntegration/DeduplicateDialog.h"
#include "wordProcessorIntegration/ImportReferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>

// Qt Test runs each private slot as a test; a slot ending in _data only supplies the rows for its
// namesake, which runs once per row. A failed QVERIFY or QCOMPARE returns from the function it
// stands in, so the local fixture is still destroyed.
class PluginServerTest : public QObject
{
    Q_OBJECT

private:
    // Looks the box up by object name, so the string has to match the name in the dialog. Call it
    // only after promptToImportReferences() has brought up the dialog.
    static QPushButton *importButton(PluginServer &server, QDialogButtonBox::StandardButton which)
    {
        return server.importDialog()->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))
                ->button(which);
    }

private slots:
    // Ids count up from 0 and -1 means no connection, so a plain truth test on an id would lose
    // the first one. Taking an id from the counter does not make it active.
    void connectionsAreTakenAndReleased()
    {
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        QCOMPARE(server.nextConnectionId(), 0);
        QCOMPARE(server.nextConnectionId(), 1);
        QCOMPARE(server.activeConnectionId(), -1);

        // Id 0 is a connection like any other.
        QSignalSpy styles(&server, &PluginServerBase::citationStyleSelected);
        server.emitSetCitationStyle(QStringLiteral("apa"), 0);
        QCOMPARE(styles.count(), 1);
        QCOMPARE(server.activeConnectionId(), 0);

        // A second interaction meanwhile is refused at once, not waited for.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("connection 2 refused"));
        // The warning has to be announced before the call that logs it, and Qt Test fails the test
        // if it never comes. The refused id must leave 0 in place.
        QVERIFY(!server.setActiveConnection(2));
        QCOMPARE(server.activeConnectionId(), 0);

        server.releaseActiveConnection();
        QCOMPARE(server.activeConnectionId(), -1);
        server.releaseActiveConnection();
        QCOMPARE(server.activeConnectionId(), -1);

        // Released for real: the next interaction gets it.
        QVERIFY(server.setActiveConnection(3));
        QCOMPARE(server.activeConnectionId(), 3);
    }

    // activeDuringSignal tells whether a slot connected to the answer still sees the connection as
    // taken. The citation editor lets go first, so its listeners see -1; in the other three rows
    // the id is still active while the signal is delivered.
    void releaseAndSignalOrder_data()
    {
        QTest::addColumn<int>("pair");
        QTest::addColumn<bool>("activeDuringSignal");
        QTest::newRow("citation editor") << 0 << false;
        QTest::newRow("citation style") << 1 << true;
        QTest::newRow("presentation type") << 2 << true;
        QTest::newRow("import cancelled") << 3 << true;
    }

    void releaseAndSignalOrder()
    {
        QFETCH(int, pair);
        QFETCH(bool, activeDuringSignal);
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        const int id = server.nextConnectionId();
        QList<int> activeAtSignal;
        // Sender and receiver share a thread, so the lambda runs inside the emit and reads the id
        // at that very moment. A new server hands out 0 first: the editor row ends with the list
        // {-1}, the others with {0}. A second, unexpected answer would add an entry and fail the
        // comparison.
        auto note = [&] { activeAtSignal.append(server.activeConnectionId()); };
        connect(&server, &PluginServerBase::citationClusterUpdated, this, note);
        connect(&server, &PluginServerBase::citationStyleSelected, this, note);
        connect(&server, &PluginServerBase::getCitationStylePresentationType, this, note);
        connect(&server, &PluginServerBase::importRejected, this, note);

        switch (pair) {
        case 0:
            // No search engine yet: answered at once.
            server.launchCitationEditor(QString(), CitationCluster::Pointer(), id);
            break;
        case 1:
            server.emitRequestCitationStyle(QStringLiteral("apa"), id);
            QCOMPARE(server.activeConnectionId(), id);
            server.setCitationStyle(QStringLiteral("apa"));
            break;
        case 2:
            server.emitRequestCitationStylePresentationType(id);
            QCOMPARE(server.activeConnectionId(), id);
            server.returnCitationStylePresentationType(1);
            break;
        case 3:
            server.promptToImportReferences({PluginServerFixture::document("A")}, id);
            QVERIFY(QTest::qWaitForWindowExposed(server.importDialog(), TestTime::scaled(5000)));
            QCOMPARE(server.activeConnectionId(), id);
            QTest::mouseClick(importButton(server, QDialogButtonBox::Cancel), Qt::LeftButton);
            QVERIFY(!server.importDialog()->isVisible());
            break;
        }
        QCOMPARE(activeAtSignal, QList<int> {activeDuringSignal ? id : -1});
        QCOMPARE(server.activeConnectionId(), -1);
    }

    // A formatter that goes on inside importAccepted asks for another style
    // while the import's connection would still be active.
    void importWithoutCollectionThenStyleQuestion()
    {
        // The import takes id 0 and the nested style question id 1. As a second id is refused
        // while one is active, 1 can only be active at the end if the import gave up its
        // connection before the listener asked.
        PluginServerFixture lib(false);
        PluginServer &server = *lib.server;
        QList<Filter *> accepted;
        int styleId = -1;
        connect(&server, &PluginServerBase::importAccepted, this, [&](Filter *filter) {
            accepted.append(filter);
            styleId = server.nextConnectionId();
            server.emitRequestCitationStyle(QStringLiteral("missing-style"), styleId);
        });
        QStringList asked;
        // The main window listens queued.
        connect(&server, &PluginServerBase::requestCitationStyle, this,
                [&](const QString &style) { asked.append(style); }, Qt::QueuedConnection);

        server.promptToImportReferences({PluginServerFixture::document("A")},
                                        server.nextConnectionId());
        ImportReferencesDialog *dialog = server.importDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog, TestTime::scaled(5000)));
        auto *sharedRadio = dialog->findChild<QRadioButton *>(QStringLiteral("sharedGroupRadio"));
        // Clicks near the left edge, where the indicator sits in a left-to-right layout. A radio
        // button reacts only on its indicator and label, and the middle of a wide one may be
        // blank.
        QTest::mouseClick(sharedRadio, Qt::LeftButton, {}, QPoint(8, sharedRadio->height() / 2));
        QVERIFY(sharedRadio->isChecked());
        QTest::mouseClick(importButton(server, QDialogButtonBox::Ok), Qt::LeftButton);

        QCOMPARE(accepted.size(), 1);
        QVERIFY2(!accepted.first(), "no collection to import into");
        // The queued listener runs from the event loop, so the list may still be empty right after
        // the click.
        QTRY_COMPARE(asked, QStringList {QStringLiteral("missing-style")});
        QCOMPARE(server.activeConnectionId(), styleId);
        // Still responsive: timers fire and the style answer ends it.
        bool fired = false;
        QTimer::singleShot(0, this, [&] { fired = true; });
        QTRY_VERIFY(fired);
        server.setCitationStyle(QStringLiteral("apa"));
        QCOMPARE(server.activeConnectionId(), -1);
    }

    // Takes one server through three states: no engine, a first engine, a replaced one. Each
    // launch must give exactly one cluster in the end, so the recorder counts 1, 2, 3.
    void launchWithoutSearchEngineAnswersAtOnce()
    {
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        PluginServerClusterRecorder clusters(server);
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), server.nextConnectionId());
        QCOMPARE(clusters.count(), 1);
        const CitationCluster::Pointer cluster = clusters.first();
        QVERIFY(cluster);
        QVERIFY(cluster->citations().isEmpty());
        QCOMPARE(server.activeConnectionId(), -1);
        QVERIFY(!server.citationEditorWidget());

        // With an engine the editor opens; a new engine means a new editor.
        server.setSearchEngine(&lib.engine);
        const int id = server.nextConnectionId();
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), id);
        // QPointer turns null when the widget is destroyed, which lets the check further down tell
        // a deleted editor from a hidden one.
        QPointer<QWidget> first = server.citationEditorWidget();
        QVERIFY(first);
        QVERIFY(QTest::qWaitForWindowExposed(first, TestTime::scaled(5000)));
        QCOMPARE(server.activeConnectionId(), id);
        server.cancelCitationEditor();
        QCOMPARE(clusters.count(), 2);
        QVERIFY(clusters.last()->citations().isEmpty());
        QCOMPARE(server.activeConnectionId(), -1);
        QTRY_VERIFY(!first->isVisible());

        SqliteSearchEngine otherEngine;
        otherEngine.setDataStore(lib.store);
        server.setSearchEngine(&otherEngine);
        // The server forgets the editor at once, but the widget may be destroyed later from the
        // event loop; hence a plain check here and a waiting one next.
        QVERIFY(!server.citationEditorWidget());
        QTRY_VERIFY(!first);
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), server.nextConnectionId());
        QVERIFY(server.citationEditorWidget());
        QVERIFY(QTest::qWaitForWindowExposed(server.citationEditorWidget(), TestTime::scaled(5000)));
        server.cancelCitationEditor();
        QCOMPARE(clusters.count(), 3);
        // otherEngine is declared after lib and so destroyed before it. The server has to let go
        // of the engine while it still exists.
        server.setSearchEngine(nullptr);
    }

    // A cancel counts only while a request is open. The first call finds no editor, the second
    // answers the request, and the third meets an editor that exists but is hidden: one cluster in
    // all, not three.
    void cancelOfHiddenEditorDoesNothing()
    {
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        PluginServerClusterRecorder clusters(server);
        server.cancelCitationEditor();
        server.setSearchEngine(&lib.engine);
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), server.nextConnectionId());
        QVERIFY(QTest::qWaitForWindowExposed(server.citationEditorWidget(), TestTime::scaled(5000)));
        server.cancelCitationEditor();
        QTRY_VERIFY(!server.citationEditorWidget()->isVisible());
        QCOMPARE(clusters.count(), 1);
        server.cancelCitationEditor();
        QCOMPARE(clusters.count(), 1);
        QCOMPARE(server.activeConnectionId(), -1);
    }

    void replacingWhatTheEditorUsesAnswersItsRequest_data()
    {
        QTest::addColumn<int>("replaced");
        QTest::newRow("search engine") << 0;
        QTest::newRow("library store") << 1;
        QTest::newRow("documents model") << 2;
    }

    // Replacing an object under an open editor must also end the request that waits on it.
    // Otherwise the connection would stay taken and the next launch would be refused.
    void replacingWhatTheEditorUsesAnswersItsRequest()
    {
        QFETCH(int, replaced);
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        server.setSearchEngine(&lib.engine);
        PluginServerClusterRecorder clusters(server);
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), server.nextConnectionId());
        QPointer<QWidget> editor = server.citationEditorWidget();
        QVERIFY(QTest::qWaitForWindowExposed(editor, TestTime::scaled(5000)));

        // The engine row passes the same object a second time, so the server may not skip the work
        // because the pointer is unchanged.
        if (replaced == 0)
            server.setSearchEngine(&lib.engine);
        else if (replaced == 1)
            server.setDataStore(lib.store);
        else
            server.setDocumentsModel(lib.model.get());

        // The waiting request is answered as cancelled and the next one is
        // served by a new editor.
        QCOMPARE(clusters.count(), 1);
        QVERIFY(clusters.first()->citations().isEmpty());
        QCOMPARE(server.activeConnectionId(), -1);
        QTRY_VERIFY(!editor);
        const int id = server.nextConnectionId();
        server.launchCitationEditor(QString(), CitationCluster::Pointer(), id);
        QCOMPARE(server.activeConnectionId(), id);
        QVERIFY(QTest::qWaitForWindowExposed(server.citationEditorWidget(), TestTime::scaled(5000)));
        server.cancelCitationEditor();
        QCOMPARE(clusters.count(), 2);
    }

    // The rows lie on both sides of the limit: 10.11 needs no exit, 10.12 does. Ubuntu's 22.04 is
    // a higher number than 10.12 and still gives false, so the version counts only together with
    // the system type.
    void fullScreenExitOnlyOnNewerMacOs_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("needed");
        QTest::newRow("debian 12") << "debian" << "12" << false;
        QTest::newRow("ubuntu 22.04") << "ubuntu" << "22.04" << false;
        QTest::newRow("windows 10") << "windows" << "10" << false;
        QTest::newRow("macos 10.11") << "osx" << "10.11" << false;
        QTest::newRow("macos 10.12") << "macos" << "10.12" << true;
        QTest::newRow("macos 13.4") << "macos" << "13.4" << true;
    }

    void fullScreenExitOnlyOnNewerMacOs()
    {
        QFETCH(QString, type);
        QFETCH(QString, version);
        QFETCH(bool, needed);
        QCOMPARE(PluginServer::wordFullScreenExitNeeded(type, version), needed);
    }

    // After OK the import dialog stays open until the duplicate check reports back. With no pairs
    // there is nothing to ask, so the call returns an empty result and just closes that dialog.
    void noPairsShowNoDuplicateDialogButCloseTheImport()
    {
        PluginServerFixture lib;
        PluginServer &server = *lib.server;
        server.promptToImportReferences({PluginServerFixture::document("A")},
                                        server.nextConnectionId());
        QVERIFY(QTest::qWaitForWindowExposed(server.importDialog(), TestTime::scaled(5000)));
        QTest::mouseClick(importButton(server, QDialogButtonBox::Ok), Qt::LeftButton);
        QVERIFY(server.importDialog()->isVisible());

        PluginServerModalAnswerer<DeduplicateDialog> answerer([](DeduplicateDialog *d) { d->accept(); });
        QVERIFY(server.promptToConfirmDuplicates({}, QStringLiteral("My Library")).isEmpty());
        QVERIFY(!server.importDialog()->isVisible());
        QCOMPARE(answerer.answered, 0);
        // Back at rest for the next question.
        QVERIFY(importButton(server, QDialogButtonBox::Ok)->isEnabled());
    }

    // Unlike the duplicate question, this one is shown even for an empty list. The title is copied
    // inside the callback, while the dialog is sure to exist.
    void trashQuestionShowsEvenWithoutPairs()
    {
        PluginServerFixture lib;
        QString title;
        PluginServerModalAnswerer<DeduplicateDialog> answerer([&](DeduplicateDialog *dialog) {
            title = dialog->windowTitle();
            QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok),
                              Qt::LeftButton);
        });
        QVERIFY(lib.server->promptToRestoreTrashedDocuments({}).isEmpty());
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(title, QStringLiteral("Cited Documents in Trash"));
    }

    // The collection name goes into rich text, so its own angle brackets and ampersand must arrive
    // as entities. Only the italic tags around it are markup.
    void duplicateQuestionEscapesTheCollectionName()
    {
        PluginServerFixture lib;
        DuplicateDocumentPair pair;
        pair.importedDocument = PluginServerFixture::document(QStringLiteral("Cited"));
        pair.existingDocument = PluginServerFixture::document(QStringLiteral("Existing"));
        pair.similarity = 0.5f;
        QString information;
        PluginServerModalAnswerer<DeduplicateDialog> answerer([&](DeduplicateDialog *dialog) {
            information = dialog->findChild<QLabel *>(QStringLiteral("informationLabel"))->text();
            auto *table = dialog->findChild<QTableView *>();
            // Column 1 of the row holds the existing document. Ticking its box makes it the value
            // in the returned map, under the imported document as key.
            QWidget *existing = table->indexWidget(table->model()->index(0, 1));
            QTest::mouseClick(existing->findChild<QCheckBox *>(), Qt::LeftButton);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        const auto choice
                = lib.server->promptToConfirmDuplicates({pair}, QStringLiteral("<b>Lab & Co</b>"));
        QCOMPARE(answerer.answered, 1);
        QCOMPARE(information,
                 QStringLiteral("Similar documents have been found in "
                                "<i>&lt;b&gt;Lab &amp; Co&lt;/b&gt;</i>"));
        QCOMPARE(choice.size(), 1);
        QCOMPARE(choice.value(pair.importedDocument), pair.existingDocument);
    }
};

// The .moc include has to follow the class: Q_OBJECT is used in a .cpp file, and moc's output
// needs the full definition.
CORVANTA_TEST_CLASS(PluginServerTest)
#include "tst_PluginServer.moc"
