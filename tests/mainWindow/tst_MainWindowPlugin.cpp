/*
 * Plays the word-processor plug-in against a running window: it sends HTTP requests to the
 * window's local port, acts as the user in the citation editor, the library and the dialogs, and
 * reads the answers. Sending and reading are separate steps, because the server holds back an
 * interactive answer until the user has chosen. A test can therefore read with a short timeout to
 * show that the plug-in is still waiting, act, and read again for the result. One helper class
 * carries the traffic of a request, the other prepares the library and drives the editor up to the
 * point where the library takes over.
 */
#include "common/MessageBoxWatcher.h"
#include "common/TestRegistry.h"
#include "httpServer/HttpTestClient.h"
#include "mainWindow/MainWindowFixture.h"

#include "citationFormat/CitationCluster.h"
#include "citationFormat/CslStyles.h"
#include "data/FiltersModel.h"
#include "libCorvanta/JsonUtils.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/dialogs/CitationStyleDialog.h"
#include "wordProcessorIntegration/PluginServer.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QTabWidget>
#include <QtTest>

// The word-processor plug-in as it talks to the program: one request per
// connection to the window's local server, the answer read when the test
// wants it.
class MainWindowPluginClient
{
public:
    explicit MainWindowPluginClient(quint16 port)
        : m_port(port)
    { }

    // Returns once the request is sent, without reading. The answer may depend on clicks the test
    // has still to make, so waiting for it here would block the test. False means only that no
    // connection was made; a refusal by the server shows in the answer's status.
    bool post(const QByteArray &path, const QVariantMap &body)
    {
        if (!m_client.connectTo(m_port))
            return false;
        m_client.send(HttpTestClient::request("POST", path, m_port,
                                              "Content-Type: application/json\r\n",
                                              JsonUtils::formatJson(body, false)));
        return true;
    }
    bool get(const QByteArray &path)
    {
        if (!m_client.connectTo(m_port))
            return false;
        m_client.send(HttpTestClient::request("GET", path, m_port));
        return true;
    }
    // May be called again for the same request: a test first reads with a short timeout, finds the
    // response incomplete, and reads the rest later.
    HttpTestClient::Response answer(int timeoutMs = 10000)
    {
        return m_client.readResponse(timeoutMs);
    }

    // The titles of the documents a citation answer carries.
    static QStringList citedTitles(const HttpTestClient::Response &response)
    {
        // Goes down from citationCluster through citationItems and itemData to title. A missing
        // key gives an empty map or list, so an answer without a citation yields an empty list,
        // which is what the cancelled and refused requests are compared with. An item without a
        // title still counts, as an empty string.
        QStringList titles;
        const QVariantList items = JsonUtils::parseObject(response.body)
                                           .value(QStringLiteral("citationCluster"))
                                           .toMap()
                                           .value(QStringLiteral("citationItems"))
                                           .toList();
        for (const QVariant &item : items)
            titles.append(item.toMap()
                                  .value(QStringLiteral("itemData"))
                                  .toMap()
                                  .value(QStringLiteral("title"))
                                  .toString());
        return titles;
    }

private:
    quint16 m_port;
    HttpTestClient m_client;
};

// A window over a library with documents in My Library and in a shared
// group; the plug-in asks it for citations through the citation editor's
// "go to the library" button.
class PluginWindow
{
public:
    PluginWindow()
    {
        // The library is filled before a window exists. The pointers kept here are the fixture's
        // records; a test that changes the library under a running window needs the window's own
        // record from inWindow().
        lee = f.addDocument(f.personal(), QStringLiteral("Protein folding"));
        kim = f.addDocument(f.personal(), QStringLiteral("Enzyme kinetics"));
        SharedGroup *physics = f.addSharedGroup(QStringLiteral("Physics"));
        first = f.addDocument(physics, QStringLiteral("Quantum dots"));
        second = f.addDocument(physics, QStringLiteral("Laser cooling"));
    }

    quint16 port() const
    {
        return quint16(Settings::global()->value(Settings::General_HttpServerPort).toUInt());
    }

    // The window's record of a document of the fixture's library.
    Document::Pointer inWindow(const Document::Pointer &document) const
    {
        // The uuid is what the two records of a document have in common. The lookup goes to the
        // running program's data store, so the window has to be open by now.
        return IDatabaseService::instance()->dataStore()->documentFromUuid(
                document->fieldValue<QString>(DocumentEnums::UuidField));
    }

    // The plug-in opens the citation editor with these documents (none for
    // a new citation) and the user sends it to the library; the library may
    // change while the editor is open.
    bool requestFromEditor(MainWindowPluginClient &plugin, const QList<Document::Pointer> &documents,
                           const std::function<void()> &whileEditorOpen = {})
    {
        // A new citation sends just a hint, while an edit has to carry the existing citation as
        // JSON, built with the window's own account.
        const bool posted = documents.isEmpty()
                ? plugin.post("/citation/choose/interactive", {{"citationEditorHint", "Cite"}})
                : plugin.post("/citation/edit/interactive",
                              {{"citationCluster",
                                CitationCluster(documents, f.window->pluginServer()->userAccount())
                                        .jsonData()}});
        if (!posted)
            return false;
        PluginServer *server = f.window->pluginServer();
        // The editor comes up only after the server has handled the request, and the pointer may
        // be null until then, so both conditions are polled. Failures are returned and not
        // asserted, which leaves it to the calling test to stop.
        if (!TestTime::waitFor([server] {
                return server->citationEditorWidget() && server->citationEditorWidget()->isVisible();
            }))
            return false;
        auto *go = server->citationEditorWidget()->findChild<QPushButton *>(
                QStringLiteral("gotoCorvantaButton"));
        if (!go)
            return false;
        // Runs after the editor has taken the documents and before they go to the library, so the
        // request starts from the old state and is carried out on the changed one.
        if (whileEditorOpen)
            whileEditorOpen();
        // Whatever the window does after the click is left for the caller to wait for.
        QTest::mouseClick(go, Qt::LeftButton);
        return true;
    }

    QAction *cite() const { return f.window->windowAction(QStringLiteral("sendCitationAction")); }
    QAction *cancel() const
    {
        return f.window->windowAction(QStringLiteral("cancelCitationAction"));
    }

    QString currentCollection() const
    {
        auto *tree = f.find<FiltersView>("foldersView");
        const QModelIndexList selected = tree->selectionModel()->selectedIndexes();
        // With no selection or several, the empty string matches none of the names the tests
        // expect, so a polling check simply goes on waiting.
        if (selected.size() != 1)
            return QString();
        // The label may contain markup, which is cut out: "<b>Physics</b>" gives "Physics".
        return selected.first().data().toString().remove(QRegularExpression("<[^>]*>"));
    }

    QStringList selectedTitles() const
    {
        QStringList titles;
        for (const Document::Pointer &document : f.window->documentsView()->selectedDocuments())
            titles.append(document->fieldValue<QString>(DocumentEnums::TitleField));
        // Sorted, so the order of rows in the view does not matter; expected lists have to be
        // written in alphabetical order.
        titles.sort();
        return titles;
    }

    MainWindowFixture f;
    Document::Pointer lee;
    Document::Pointer kim;
    Document::Pointer first;
    Document::Pointer second;
};

class MainWindowPluginTest : public QObject
{
    Q_OBJECT

    static QString writePdf(const QString &name)
    {
        // Static, so the folder and its files last until the program ends. A local QTemporaryDir
        // would delete the file on return, before the viewer could open it.
        static QTemporaryDir folder;
        const QString path = folder.filePath(name);
        QPdfWriter writer(path);
        QPainter painter(&writer);
        painter.drawText(QPointF(500, 500), name);
        // Ending the painter finishes the PDF, so the file is whole before the caller computes its
        // hash.
        painter.end();
        return path;
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Until another prompt is set, a schema warning calls this empty function and shows
        // nothing.
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
    }

    // No documents: the library tab with "Cite" and "Cancel", the window in
    // front, the collection left as it was; "Cite" without a selection warns
    // and keeps the plug-in waiting, with one it answers.
    void newCitationWaitsForTheUsersChoice()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        QVERIFY(!w.cite()->isVisible());
        auto *tree = w.f.find<FiltersView>("foldersView");
        tree->expandAll();
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QTRY_COMPARE(w.currentCollection(), QStringLiteral("All Documents"));
        // The first "Cite" below has to find nothing selected.
        window->documentsView()->clearSelection();

        MainWindowPluginClient plugin(w.port());
        QVERIFY(w.requestFromEditor(plugin, {}));
        QTRY_VERIFY(w.cite()->isVisible());
        QVERIFY(w.cancel()->isVisible());
        QVERIFY(window->tabViewController()->isLibraryTabSelected());
        QTRY_VERIFY(window->isActiveWindow());
        QCOMPARE(w.currentCollection(), QStringLiteral("All Documents"));

        {
            // Has to exist before the trigger in order to see the box; the block ends it before
            // "Cite" is used again.
            MessageBoxWatcher boxes;
            w.cite()->trigger();
            QTRY_COMPARE(boxes.count(), 1);
            QCOMPARE(boxes.text(), QStringLiteral("Please select the documents you wish to cite."));
        }
        QVERIFY(w.cite()->isVisible());
        // After 300 ms there is still no complete response, so the warning has not used up the
        // request. The same connection delivers the real answer further down.
        QVERIFY(!plugin.answer(300).complete);

        window->documentsView()->highlightAndScrollTo({w.inWindow(w.lee)});
        // The selection reaches the mapper with a delay. Triggering "Cite" before it reports one
        // document could bring the warning again.
        QTRY_COMPARE(window->propertiesContextMapper()->documents(-1).size(), 1);
        w.cite()->trigger();
        const HttpTestClient::Response answer = plugin.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(MainWindowPluginClient::citedTitles(answer), QStringList {"Protein folding"});
        QVERIFY(!w.cite()->isVisible());
    }

    // A plug-in's field in another CSL schema is told of in the window's
    // bar, however many requests bring one; no box comes up.
    void anotherSchemaIsToldInTheBar()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        QVariantMap json
                = CitationCluster(QList<Document::Pointer> {w.lee}, window->pluginServer()->userAccount())
                          .jsonData();
        // Inserting an existing key replaces its value, so the cluster stays as it was apart from
        // its schema, and a warning can only come from that.
        json.insert("schema", "https://example.org/csl-citation-9.json");
        // Builds the text as it stands in the word processor's field, in the form ADDIN Corvanta
        // Citation{uuid} CSL_CITATION followed by the JSON. The field supplies its own braces, so
        // the uuid's are taken off first.
        const QString fieldCode = "ADDIN Corvanta Citation{"
                + CitationCluster::stripUuidBrackets(w.lee->fieldValue<QString>(DocumentEnums::UuidField))
                + "} CSL_CITATION " + QString::fromUtf8(JsonUtils::formatJson(json, false));
        // Each round uses a new connection and gets its answer before the next begins. Status 200
        // shows that another schema is no reason to refuse the request, and a box left up by one
        // of the rounds would be found by the check below.
        for (int i = 0; i < 20; ++i) {
            MainWindowPluginClient plugin(w.port());
            QVERIFY(plugin.post("/citations/merge",
                                {{"citationClusters",
                                  QVariantList {QVariantMap {{"fieldCode", fieldCode}}}}}));
            QCOMPARE(plugin.answer().status(), 200);
        }
        auto *bar = w.f.find<NotificationBar>("notificationBar");
        QTRY_VERIFY(bar->currentNotification()
                    && bar->currentNotification()->text().contains("CSL citation schema"));
        QVERIFY(shownMessageBoxes().isEmpty());
        window->grab().save(QStringLiteral("/tmp/h294a-schema-warning-bar.png"));
    }

    void documentsOfOneGroupSelectThatGroup()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        MainWindowPluginClient plugin(w.port());
        QVERIFY(w.requestFromEditor(plugin, {w.first, w.second}));
        QTRY_COMPARE(w.currentCollection(), QStringLiteral("Physics"));
        // The plug-in named the documents in the opposite order; the helper's sorting makes that
        // irrelevant.
        QTRY_COMPARE(w.selectedTitles(), (QStringList {"Laser cooling", "Quantum dots"}));
        QVERIFY(w.cite()->isVisible());

        // Cancel answers with no citation.
        w.cancel()->trigger();
        const HttpTestClient::Response answer = plugin.answer();
        // Cancelling is no error for the plug-in: the status is the same as for a citation, and
        // only the empty content tells them apart.
        QCOMPARE(answer.status(), 200);
        QCOMPARE(MainWindowPluginClient::citedTitles(answer), QStringList());
        QVERIFY(!w.cite()->isVisible());
    }

    void documentsOfSeveralGroupsAreRefused()
    {
        PluginWindow w;
        QVERIFY(w.f.show());
        MainWindowPluginClient plugin(w.port());
        MessageBoxWatcher boxes;
        // The editor takes the documents of one group only; one of them
        // moves to My Library while it is open.
        const Document::Pointer moved = w.inWindow(w.second);
        QVERIFY(w.requestFromEditor(plugin, {w.first, w.second}, [&] {
            // Taken out of the shared group first and then added to the other, so the document is
            // never in both. The cited documents now belong to two groups, although the editor
            // accepted them as one.
            Group::removeFromParentGroup({moved});
            w.f.window->libraryGroup()->addDocuments({moved});
        }));
        // Neither "Cite" nor "Cancel" is pressed in this test: the refusal itself has to answer
        // the plug-in, which would otherwise wait until the read times out.
        const HttpTestClient::Response answer = plugin.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(MainWindowPluginClient::citedTitles(answer), QStringList());
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.title(), QStringLiteral("Documents in multiple groups"));
        QVERIFY(!w.cite()->isVisible());
    }

    void unknownDocumentsAreReportedOnce()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        // Cited, then removed from the library while the editor is open.
        const Document::Pointer gone = w.inWindow(w.lee);
        // Read while the document is still in its group; the message about the missing document is
        // compared with it.
        const QString goneUuid = gone->fieldValue<QString>(DocumentEnums::UuidField);

        MainWindowPluginClient plugin(w.port());
        MessageBoxWatcher boxes;
        QVERIFY(w.requestFromEditor(plugin, {w.lee, w.kim},
                                    [&] { Group::removeFromParentGroup({gone}); }));
        QTRY_COMPARE(boxes.count(), 1);
        QCOMPARE(boxes.text(), QStringLiteral("Documents not found"));
        QCOMPARE(boxes.title(), QStringLiteral("Couldn't find documents: ") + goneUuid);
        // The rest of the request goes on.
        QTRY_VERIFY(w.cite()->isVisible());
        QTRY_COMPARE(w.selectedTitles(), QStringList {"Enzyme kinetics"});
        // Counted again after the remaining document has been selected, so a second report during
        // that step would be noticed.
        QCOMPARE(boxes.count(), 1);
        w.cancel()->trigger();
        QCOMPARE(plugin.answer().status(), 200);
    }

    void citeInAViewerTabCitesItsDocument()
    {
        PluginWindow w;
        const QString path = writePdf(QStringLiteral("kinetics.pdf"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file is entered under the SHA-1 of its content in hex, together with its local
        // address, so the hash has to be taken from the finished PDF.
        w.kim->setFiles({DocumentFile(
                QString::fromLatin1(
                        QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()),
                QUrl::fromLocalFile(path))});
        // Shown only now, so the document already has its file when the window starts.
        MainWindow *window = w.f.show();
        QVERIFY(window);
        window->openViewerTabFromUuid(w.kim->fieldValue<QString>(DocumentEnums::UuidField));
        MainWindowTabViewController *tabs = window->tabViewController();
        // The library tab has index 0 and the viewer's tab index 1.
        QTRY_COMPARE(tabs->tabCount(), 2);

        MainWindowPluginClient plugin(w.port());
        QVERIFY(w.requestFromEditor(plugin, {}));
        QTRY_VERIFY(w.cite()->isVisible());
        QVERIFY(tabs->isLibraryTabSelected());
        // The request has brought the library to the front, so the test goes back to the viewer as
        // a user would. "Cite" then has to take this tab's document and not the library's
        // selection.
        tabs->selectTab(1);
        QTRY_VERIFY(!tabs->isLibraryTabSelected());
        w.cite()->trigger();
        const HttpTestClient::Response answer = plugin.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(MainWindowPluginClient::citedTitles(answer), QStringList {"Enzyme kinetics"});
    }

    // The plug-in asks the user for a style, naming its own: the style
    // dialog opens on its first page with that style chosen, and leaving it
    // answers the plug-in; the style's presentation type follows.
    void styleRequestOpensTheDialogAndAnswers_data()
    {
        QTest::addColumn<QString>("style");
        QTest::addColumn<int>("presentation");
        QTest::newRow("author-date") << "apa" << int(CslStyles::InTextPresentation);
        QTest::newRow("footnotes")
                << "chicago-note-bibliography" << int(CslStyles::NotePresentation);
    }

    void styleRequestOpensTheDialogAndAnswers()
    {
        QFETCH(QString, style);
        QFETCH(int, presentation);
        const QString styleId = QStringLiteral("http://www.zotero.org/styles/") + style;
        // The selected style belongs to a singleton and outlives this window, so it is noted here
        // and set back at the end for the tests that follow.
        const QString before = CslStyles::instance()->selectedStyleId();
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        // A style that is not installed could not be chosen in the dialog, so a missing one is
        // reported here and not by the checks on the dialog.
        QVERIFY(CslStyles::instance()->isAvailable(styleId));

        MainWindowPluginClient plugin(w.port());
        QVERIFY(plugin.post("/citationStyle/choose/interactive", {{"currentStyleUrl", styleId}}));
        QTRY_VERIFY(window->citationStyleDialog() && window->citationStyleDialog()->isVisible());
        CitationStyleDialog *dialog = window->citationStyleDialog();
        QCOMPARE(dialog->findChild<QTabWidget *>(QStringLiteral("tabWidget"))->currentIndex(),
                 int(CitationStyleDialog::InstalledTab));
        QCOMPARE(dialog->selectedStyle(), styleId);
        // The plug-in waits for the user.
        QVERIFY(!plugin.answer(200).complete);

        auto *done = dialog->findChild<QPushButton *>(QStringLiteral("doneButton"));
        QVERIFY(done);
        QTest::mouseClick(done, Qt::LeftButton);
        const HttpTestClient::Response answer = plugin.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(JsonUtils::parseObject(answer.body).value("citationStyleUrl").toString(), styleId);
        QVERIFY(!dialog->isVisible());

        // A client of its own, as the first one's request is finished. This question needs no user
        // and is about the style that "Done" has just confirmed.
        MainWindowPluginClient asking(w.port());
        QVERIFY(asking.get("/citationStyle/getCitationStylePresentationType"));
        const HttpTestClient::Response type = asking.answer();
        QCOMPARE(type.status(), 200);
        QCOMPARE(JsonUtils::parseObject(type.body).value("presentationType").toInt(), presentation);

        CslStyles::StyleConfig restored;
        restored.styleId = before;
        CslStyles::instance()->setSelectedStyle(restored);
    }

    // Documents a word-processor file cites are imported into the collection
    // the user picked for them, which the window then shows.
    void citedDocumentsJoinTheChosenCollection()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QTRY_COMPARE(w.currentCollection(), QStringLiteral("All Documents"));
        Group *physics = nullptr;
        for (Group *group : window->dataStore()->groups()) {
            // The import needs the group object of the window's own store, so it is looked up
            // there by name.
            if (group->name() == QLatin1String("Physics"))
                physics = group;
        }
        QVERIFY(physics);
        const Document::Pointer cited = Document::create();
        cited->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Cited in the manuscript"));

        window->pluginServer()->emitImportDocuments({cited}, physics);
        // Straight after the signal the old collection is still selected. The switch comes later,
        // from the event loop, so this check must not wait and the next one has to.
        QCOMPARE(w.currentCollection(), QStringLiteral("All Documents"));
        QTRY_COMPARE(w.currentCollection(), QStringLiteral("Physics"));
        QVERIFY(physics->documents().contains(cited));
        // A function and not a list, because QTRY_COMPARE evaluates its expression again on each
        // try; a list read once would never change.
        const auto listed = [window]() {
            QStringList titles;
            DocumentsView *view = window->documentsView();
            for (int row = 0; row < view->rowCount(); ++row)
                titles.append(
                        view->documentForRow(row)->fieldValue<QString>(DocumentEnums::TitleField));
            titles.sort();
            return titles;
        };
        QTRY_COMPARE(listed(),
                     (QStringList {"Cited in the manuscript", "Laser cooling", "Quantum dots"}));
    }

    void requestRestoresAMinimisedWindow()
    {
        PluginWindow w;
        MainWindow *window = w.f.show();
        QVERIFY(window);
        window->showMinimized();
        // Waits until the window really is minimised. Otherwise the check at the end could pass
        // without anything having been restored.
        QTRY_VERIFY(window->isMinimized());
        MainWindowPluginClient plugin(w.port());
        QVERIFY(w.requestFromEditor(plugin, {}));
        QTRY_VERIFY(w.cite()->isVisible());
        QVERIFY(!window->isMinimized());
        QVERIFY(window->isVisible());
        w.cancel()->trigger();
        QCOMPARE(plugin.answer().status(), 200);
    }
};

CORVANTA_TEST_CLASS(MainWindowPluginTest)
#include "tst_MainWindowPlugin.moc"
