/*
 * Drives the bridge against the real citation server, editor, formatter and library, all in this
 * process. BridgeMainProgram builds both ends: a library of three documents behind an HTTP server,
 * and a PluginComServer pointed at its port. A bridge call returns only when its request is
 * answered, so a test first arms a timer or a message box answerer, which acts as the user from
 * the event loop while the call waits. Field codes that come back are mostly parsed again and
 * compared by the documents they cite. The last test starts the bridge as a separate program
 * against the same server.
 */
#include "common/TestRegistry.h"

#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#include "citationFormat/StyleFixtures.h"
#include "common/MessageBoxWatcher.h"
#include "httpServer/HttpTestClient.h"
#include "wordPluginBridge/BridgeProgramRun.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CitationFieldCode.h"
#include "wordPluginBridge/CorvantaDorazerSettings.h"
#include "wordPluginBridge/PluginComServer.h"
#include "wordProcessorIntegration/CitationHttpCommand.h"
#include "wordProcessorIntegration/DocumentListEdit.h"
#include "wordProcessorIntegration/FormatterFixture.h"
#include "wordProcessorIntegration/MessageBoxErrorHandler.h"

namespace {

const QString bridgeMainProgramApaId = QStringLiteral("http://www.zotero.org/styles/apa");

// The main program as the bridge meets it: its real local server with the
// identity proof, the real citation routes, plug-in server, citation
// editor, formatter, engine and styles over a real library store of three
// documents, and its real message boxes for questions.
struct BridgeMainProgram
{
    BridgeMainProgram()
    {
        kim = run.addToLibrary(QStringLiteral("Enzyme kinase activity"), 1999,
                               QStringLiteral("Kim"));
        lee = run.addToLibrary(QStringLiteral("Protein folding in cells"), 2001,
                               QStringLiteral("Lee"));
        park = run.addToLibrary(QStringLiteral("Membrane transport"), 2010, QStringLiteral("Park"));
        // Indexing covers what the library holds at this point, so the documents are added first
        // and the editor's search can find them.
        SearchEngineFixture::indexAllOf(run.lib.engine);
        run.server->setSearchEngine(&run.lib.engine);
        http.server()->addCommand(new CitationHttpCommand(
                run.server.get(),
                QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler), run.finder,
                &run.fetcher, &run.lib.log));
        // The bridge object is given the port directly; only the test that starts the program goes
        // through the settings.
        bridge.setPort(QString::number(http.port()));
    }

    QWidget *editor() const { return run.server->citationEditorWidget(); }
    DocumentListEdit *field() const
    {
        return editor()->findChild<DocumentListEdit *>(QStringLiteral("referencesEdit"));
    }
    QListView *results() const
    {
        return editor()->findChild<QListView *>(QStringLiteral("searchResultsList"));
    }

    // Once the editor is up, picks the first result for each text and
    // confirms, or cancels with Escape when there are none; as a user does.
    // Polled from the event loop the bridge's request runs, which must not
    // be held before the request is sent.
    void answerEditorLater(const QStringList &searches, bool *answered)
    {
        *answered = false;
        // Drops the handler of an earlier call, which would otherwise answer with its old texts
        // too.
        editorPoll.disconnect();
        QObject::connect(&editorPoll, &QTimer::timeout, [this, searches, answered] {
            // The order matters: editor() may still be null and is tested before field() looks
            // inside it. Keys are held back until the input field has the focus.
            if (!editor() || !editor()->isVisible() || QApplication::focusWidget() != field())
                return;
            // Stopped first, since answerEditor() waits for results while events run, and another
            // tick would start a second answer in the middle of this one.
            editorPoll.stop();
            *answered = answerEditor(searches);
        });
        editorPoll.start(20);
    }

    bool answerEditor(const QStringList &searches)
    {
        if (searches.isEmpty()) {
            QTest::keyClick(field(), Qt::Key_Escape);
            return true;
        }
        for (const QString &search : searches) {
            QTest::keyClicks(field(), search);
            // Results come some time after the typing, so Return waits for a visible list with at
            // least one row; before that there is nothing to pick. On a timeout the answer is
            // false and *answered stays false, which the tests check.
            if (!TestTime::waitFor([this] {
                    return results()->isVisible() && results()->model()->rowCount() > 0;
                }))
                return false;
            QTest::keyClick(field(), Qt::Key_Return);
        }
        // This further Return confirms the editor. For the one text Kim the keys are K, i, m,
        // Return to pick and Return to finish.
        QTest::keyClick(field(), Qt::Key_Return);
        return true;
    }

    // Makes the field code a text document would hold for one cited document. The corvanta map
    // carries the texts stored with it, such as formattedCitation or manualFormatting; an empty
    // map leaves the cluster as CitationCluster made it.
    QString fieldCodeOf(const Document::Pointer &document,
                        const QVariantMap &corvanta = QVariantMap()) const
    {
        QVariantMap cluster
                = CitationCluster(QList<Document::Pointer> {document}, run.lib.library.account())
                          .jsonData();
        if (!corvanta.isEmpty())
            cluster.insert(QStringLiteral("corvanta"), corvanta);
        return clusterToFieldCode({{QStringLiteral("citationCluster"), cluster}});
    }

    // The field code as the main program reads it back.
    CitationCluster readBack(const QString &fieldCode) const
    {
        // Needs the library of the same BridgeMainProgram: the items are matched to its documents,
        // which lets the tests compare Document pointers.
        return CitationCluster(fieldCode, QString(), run.lib.model.get(), run.lib.library.account(),
                               0);
    }

    // Declared first and so destroyed last: the command added to http was given pointers to the
    // server, fetcher and log in here. For the same reason editorPoll stands at the end and goes
    // before the members its handler uses.
    FormatterFixture run;
    Document::Pointer kim;
    Document::Pointer lee;
    Document::Pointer park;
    BridgeTestServer http;
    PluginComServer bridge;
    QTimer editorPoll;
};

QVariantMap bridgeMainProgramProduct(const QString &fieldCode)
{
    return jsonFromFieldCode(fieldCode).value(QStringLiteral("corvanta")).toMap();
}

} // namespace

// The bridge against the real main program: its requests are served by the
// real citation routes in this process, the editor and the questions
// answered with keys and clicks.
class BridgeWithMainProgramTest : public QObject
{
    Q_OBJECT

private:
    QString m_applicationName;

private slots:
    void initTestCase()
    {
        // The main program's settings, made here first, are the very store
        // the bridge reads, as in use.
        m_applicationName = QCoreApplication::applicationName();
        // The settings store depends on the application name, so the name is set before anything
        // here reads it. cleanupTestCase() puts the old one back for whatever runs later in this
        // process.
        QCoreApplication::setApplicationName(QStringLiteral("Corvanta Dorazer"));
        Document::initClass();
        StyleFixtures::clearUserStyles();
        // Replaces the prompt by one that does nothing, so a schema warning cannot stop a test to
        // wait for an answer.
        CitationCluster::setSchemaWarningPrompt([](const QString &) {});
    }

    void cleanup() { StyleFixtures::clearUserStyles(); }

    void cleanupTestCase() { QCoreApplication::setApplicationName(m_applicationName); }

    void editorMergeAndUndoRoundTrip()
    {
        BridgeMainProgram main;
        bool answered = false;
        main.answerEditorLater({QStringLiteral("Kim")}, &answered);
        const QString kim = main.bridge.getFieldCodeFromCitationEditor(QString());
        QVERIFY(answered);
        QVERIFY2(kim.startsWith(QLatin1String("ADDIN CSL_CITATION {")), qPrintable(kim));
        const CitationCluster kimCluster = main.readBack(kim);
        QVERIFY2(!kimCluster.containsError(), qPrintable(kimCluster.lastError()));
        QCOMPARE(kimCluster.documents(), QList<Document::Pointer> {main.kim});

        const QString merged = main.bridge.mergeFields({kim, main.fieldCodeOf(main.lee)});
        QVERIFY(merged.startsWith(QLatin1String("ADDIN CSL_CITATION {")));
        QCOMPARE(main.readBack(merged).documents(),
                 (QList<Document::Pointer> {main.kim, main.lee}));

        // formattedCitation is what the style made and manualFormatting what was typed over it.
        // Undo has to drop the typed text and still cite the same document.
        const QString edited = main.fieldCodeOf(
                main.lee,
                {{"formattedCitation", "(Lee, 2001)"}, {"manualFormatting", "Lee's paper"}});
        QVERIFY(main.bridge.hasManualEdit(edited));
        const QString undone = main.bridge.undoManualFormat(edited);
        QVERIFY2(!main.bridge.hasManualEdit(undone), qPrintable(undone));
        QVERIFY(main.readBack(undone).manualFormatting().isEmpty());
        QCOMPARE(main.readBack(undone).documents(), QList<Document::Pointer> {main.lee});
    }

    void cancelledEditor_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("new citation") << false;
        // An edited citation comes back as it was.
        QTest::newRow("edited citation") << true;
    }

    void cancelledEditor()
    {
        QFETCH(bool, edited);
        BridgeMainProgram main;
        const QString given = edited ? main.fieldCodeOf(main.kim) : QString();
        bool answered = false;
        main.answerEditorLater({}, &answered);
        QCOMPARE(main.bridge.getFieldCodeFromCitationEditor(given), given);
        QVERIFY(answered);
    }

    void handEditedTextAsksTheQuestion_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("undone") << false;
    }

    void handEditedTextAsksTheQuestion()
    {
        QFETCH(bool, keep);
        BridgeMainProgram main;
        // The stored text is (Kim, 1999), and the call below says that the field now shows Kim's
        // paper: the difference brings up the question.
        const QString kim = main.fieldCodeOf(main.kim,
                                             {{"formattedCitation", "(Kim, 1999)"},
                                              {"previouslyFormattedCitation", "(Kim, 1999)"}});
        QString question;
        // Set up before the call, which waits until the box is answered. Yes keeps the typed text
        // and No goes back to the style's.
        PluginServerModalAnswerer<QMessageBox> answerer([&](QMessageBox *box) {
            question = box->informativeText();
            QTest::mouseClick(box->button(keep ? QMessageBox::Yes : QMessageBox::No),
                              Qt::LeftButton);
        });
        const QString checked
                = main.bridge.checkManualFormatAndGetFieldCode(kim, QStringLiteral("Kim's paper"));
        QCOMPARE(answerer.answered, 1);
        QVERIFY2(question.contains(QLatin1String("'Kim's paper' has been manually edited"))
                         && question.contains(QLatin1String("'(Kim, 1999)'")),
                 qPrintable(question));
        // When kept, the typed text is stored as manualFormatting; when undone, that value is
        // empty. The cited document is the same either way.
        QCOMPARE(main.bridge.hasManualEdit(checked), keep);
        QCOMPARE(bridgeMainProgramProduct(checked).value("manualFormatting").toString(),
                 keep ? QStringLiteral("Kim's paper") : QString());
        QCOMPARE(main.readBack(checked).documents(), QList<Document::Pointer> {main.kim});
    }

    // One hand edit's question on screen holds only the call that asked it:
    // the bridge's other calls are served meanwhile, and a second hand edit
    // is refused at once, its field code given back as it was.
    void bridgeIsServedBesideAnOpenQuestion()
    {
        BridgeMainProgram main;
        PluginServer *server = main.run.server.get();
        main.run.answerAsTheMainWindow(bridgeMainProgramApaId);
        QTimer cancelEditor;
        // Any editor that opens during this test is cancelled, so the editor call below gives its
        // field code back unchanged.
        connect(&cancelEditor, &QTimer::timeout, server, [&main, server] {
            if (main.editor() && main.editor()->isVisible())
                server->cancelCitationEditor();
        });
        cancelEditor.start(50);

        const QVariantMap formatted {{"formattedCitation", "(Kim, 1999)"},
                                     {"previouslyFormattedCitation", "(Kim, 1999)"}};
        const QByteArray handEdit = JsonUtils::formatJson(
                QVariantMap {{"fieldCode", main.fieldCodeOf(main.kim, formatted)},
                             {"formattedText", "Kim's paper"}});
        HttpTestClient asker;
        // Sent with a plain client and not through the bridge, whose call would wait here until
        // the box is answered. The response is read only at the end of the test.
        QVERIFY(asker.connectAndSend(
                main.http.port(),
                HttpTestClient::request("POST", "/citation/update/interactive", main.http.port(),
                                        "Content-Type: application/json\r\n", handEdit)));
        // Runs the event loop until the box is up, so that everything after it happens beside an
        // open question.
        QTRY_COMPARE(shownMessageBoxes().size(), 1);

        QTemporaryDir folder;
        main.bridge.setTempDirectory(folder.path());
        int served = 0;
        QStringList refused;
        // Notes a failure and goes on, so one refused call does not hide the others. The bridge
        // call itself is made while the argument is worked out. The total of 5 below must change
        // with the number of checks.
        const auto check = [&](const char *call, bool ok) {
            served += ok ? 1 : 0;
            if (!ok)
                refused.append(QString::fromLatin1(call));
        };
        check("presentation type",
              main.bridge.getCitationStylePresentationType()
                      == CslStyles::instance()->selectedPresentationType());
        check("style dialog",
              main.bridge.getCitationStyleFromDialog(QString()) == bridgeMainProgramApaId);
        check("set style",
              main.bridge.setCitationStyle(bridgeMainProgramApaId) == bridgeMainProgramApaId);
        const QString lee = main.fieldCodeOf(main.lee);
        check("editor", main.bridge.getFieldCodeFromCitationEditor(lee) == lee);
        main.bridge.addCitation(lee, QStringLiteral("(Lee, 2001)"), 0);
        check("format", main.bridge.formatCitationsAndBibliography());
        QVERIFY2(served == 5, qPrintable(refused.join(", ")));

        const QString second = main.fieldCodeOf(main.park, formatted);
        // The field code comes back untouched and no second box appears. The call must not wait
        // for an answer, as the first box is clicked only below.
        QCOMPARE(main.bridge.checkManualFormatAndGetFieldCode(second,
                                                              QStringLiteral("Park's paper")),
                 second);
        QCOMPARE(shownMessageBoxes().size(), 1);
        QTest::mouseClick(shownMessageBoxes().first()->button(QMessageBox::Yes), Qt::LeftButton);
        const HttpTestClient::Response answer = asker.readResponse();
        QCOMPARE(answer.status(), 200);
        QVERIFY(clusterToFieldCode(JsonUtils::parseObject(answer.body)).contains("Kim's paper"));
    }

    void wholeDocument()
    {
        BridgeMainProgram main;
        QTemporaryDir folder;
        main.bridge.setTempDirectory(folder.path());
        QCOMPARE(main.bridge.setCitationStyle(bridgeMainProgramApaId), bridgeMainProgramApaId);

        // A document formatted before: each field carries the text it shows.
        const QList<Document::Pointer> cited {main.park, main.kim, main.lee};
        // This order differs from the library's Kim, Lee, Park, so answers sorted by document
        // instead of by citation would fail.
        const QStringList surnames {"Park", "Kim", "Lee"};
        for (int i = 0; i < 3; ++i) {
            // The same text goes in as stored and as shown, so no field counts as edited by hand.
            const QString shown = QStringLiteral("(old %1)").arg(surnames.at(i));
            main.bridge.addCitation(main.fieldCodeOf(cited.at(i), {{"formattedCitation", shown}}),
                                    shown, 0);
        }
        QVERIFY2(main.bridge.formatCitationsAndBibliography(), qPrintable(main.bridge.lastError()));

        QList<CitationCluster::Pointer> clusters;
        for (const Document::Pointer &document : cited) {
            clusters.append(CitationCluster::Pointer::create(QList<Document::Pointer> {document},
                                                             main.run.lib.library.account()));
        }
        // The formatter called without the bridge gives the expected texts: the citations in order
        // from index 0, and the bibliography last.
        const QStringList direct = CslStyles::instance()->formatCitationsAndBibliographyWithStyle(
                clusters, bridgeMainProgramApaId, CslEngine::Rtf);
        QCOMPARE(main.bridge.formattedCitations().size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString text = main.bridge.getFormattedCitation(i);
            QCOMPARE(text, direct.at(i));
            QVERIFY2(text.contains(surnames.at(i)), qPrintable(text));
            const QString fieldCode = main.bridge.getFieldCode(i);
            QVERIFY(fieldCode.startsWith(QLatin1String("ADDIN CSL_CITATION {")));
            QCOMPARE(main.readBack(fieldCode).documents(), QList<Document::Pointer> {cited.at(i)});
            // The texts the main program stored in the new field code.
            const QVariantMap product = bridgeMainProgramProduct(fieldCode);
            // What went in as formattedCitation, such as (old Park), comes back as the previous
            // text. The accessor and the new field code must agree on it, and on the plain text
            // below.
            QCOMPARE(main.bridge.getPreviouslyFormattedCitation(i),
                     QStringLiteral("(old %1)").arg(surnames.at(i)));
            QCOMPARE(main.bridge.getPreviouslyFormattedCitation(i),
                     product.value("previouslyFormattedCitation").toString());
            QVERIFY(main.bridge.getPlainTextFormattedCitation(i).contains(surnames.at(i)));
            QCOMPARE(main.bridge.getPlainTextFormattedCitation(i),
                     product.value("plainTextFormattedCitation").toString());
        }
        const QString bibliography = main.bridge.getFormattedBibliography();
        // The exchange folder the plug-in names is not where the main
        // program writes: its own private runtime folder is.
        QCOMPARE(QFileInfo(bibliography).absolutePath(),
                 QFileInfo(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                           + "/corvanta-bibliographies")
                         .canonicalFilePath());
        QFile file(bibliography);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), direct.last());
    }

    // The plug-in's whole road: the built bridge started as the plug-in
    // starts it, the editor of the main program in this process answered
    // with keys meanwhile.
    void bridgeProgramWithTheEditor()
    {
        BridgeMainProgram main;
        // The started program gets no port argument and has only the settings to find this server
        // by, so sync() puts the port there before the start.
        corvantaDorazerSettings()->setValue(QStringLiteral("General/httpServerPort"),
                                            main.http.port());
        corvantaDorazerSettings()->sync();
        // Others read the store after: the port of this run's server goes.
        auto forgetPort = qScopeGuard([] {
            corvantaDorazerSettings()->remove(QStringLiteral("General/httpServerPort"));
            corvantaDorazerSettings()->sync();
        });
        QTemporaryDir folder;
        bool answered = false;
        main.answerEditorLater({QStringLiteral("Membrane")}, &answered);
        const QStringList newCitation;
        // The server and the editor live in this process, so its event loop has to run while the
        // program is waited for.
        const BridgeProgramRun run = BridgeProgramRun::run(
                {QStringLiteral("getFieldCodeFromCitationEditor"), folder.path()}, folder.path(),
                &newCitation);
        QVERIFY(answered);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.results.size(), 1);
        const QString fieldCode = run.results.first();
        QVERIFY2(fieldCode.startsWith(QLatin1String("ADDIN CSL_CITATION {")),
                 qPrintable(fieldCode));
        QCOMPARE(main.readBack(fieldCode).documents(), QList<Document::Pointer> {main.park});
        // UTF-16LE without a byte-order mark.
        QCOMPARE(run.resultsBytes.size(), fieldCode.size() * 2);
        // fromUtf16() counts in 16-bit units, hence the division by 2. A byte-order mark would
        // have made the size checked above two bytes larger.
        QCOMPARE(
                QString::fromUtf16(reinterpret_cast<const char16_t *>(run.resultsBytes.constData()),
                                   run.resultsBytes.size() / 2),
                fieldCode);
        QCOMPARE(run.marker, QString::number(run.resultsBytes.size()));
        QCOMPARE(run.standardOutput, QByteArray::number(run.resultsBytes.size()) + '\n');
    }
};

CORVANTA_TEST_CLASS(BridgeWithMainProgramTest)

#include "tst_BridgeWithMainProgram.moc"
