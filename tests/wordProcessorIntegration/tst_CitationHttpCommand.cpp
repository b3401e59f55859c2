#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "FormatterFixture.h"
#include "citationFormat/StyleFixtures.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/RootCommand.h"
#include "wordProcessorIntegration/CitationHttpCommand.h"
#include "wordProcessorIntegration/DocumentListEdit.h"

#include <QApplication>
#include <QListView>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString routesTestApaId = QStringLiteral("http://www.zotero.org/styles/apa");
const QString routesTestIeeeId = QStringLiteral("http://www.zotero.org/styles/ieee");
const QString routesTestNoteId
        = QStringLiteral("http://www.zotero.org/styles/chicago-note-bibliography");

// The word-processor plug-in's side: one request per connection, its answer
// read when the test wants it, as the bridge program does.
class PluginStandIn
{
public:
    explicit PluginStandIn(quint16 port)
        : m_port(port)
    { }

    bool send(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
              const QByteArray &extraHeaders = {})
    {
        if (!m_client.connectTo(m_port))
            return false;
        QByteArray headers = extraHeaders;
        if (method == "POST")
            headers += "Content-Type: application/json\r\n";
        m_client.send(HttpTestClient::request(method, path, m_port, headers, body));
        return true;
    }
    bool post(const QByteArray &path, const QVariantMap &body)
    {
        return send("POST", path, JsonUtils::formatJson(body, false));
    }
    HttpTestClient::Response answer(int timeoutMs = 10000) { return m_client.readResponse(timeoutMs); }

    static QVariantMap json(const HttpTestClient::Response &response)
    {
        return JsonUtils::parseObject(response.body);
    }

private:
    quint16 m_port;
    HttpTestClient m_client;
};

int routesTestEventCount(const FakeEventLog &log, Event::Type type)
{
    int count = 0;
    for (int i = 0; i < log.count(); ++i)
        count += log.fetchEvent(i).type() == type ? 1 : 0;
    return count;
}

QVariantList routesTestItems(const QVariantMap &reply)
{
    return reply.value(QStringLiteral("citationCluster"))
            .toMap()
            .value(QStringLiteral("citationItems"))
            .toList();
}

// A fresh process has used no style yet: it asks its own server for the
// recently used styles and prints the answer's body.
int routesTestDefaultStylesChild(int &argc, char **argv)
{
    QApplication application(argc, argv);
    Document::initClass();
    HttpServer server;
    if (!server.setup(HttpServer::AvailableListeningPort))
        return 2;
    PluginServer pluginServer(nullptr, nullptr, Account(), nullptr, nullptr);
    server.addCommand(new CitationHttpCommand(&pluginServer, {}, {}, nullptr, nullptr));
    PluginStandIn plugin(server.listeningPort());
    if (!plugin.send("GET", "/citationStyles/default"))
        return 3;
    const HttpTestClient::Response response = plugin.answer();
    std::cout << response.status() << ' ' << response.body.constData() << std::flush;
    return 0;
}

} // namespace

CORVANTA_TEST_APPLICATION_CHILD(routesTestDefaultStyles, routesTestDefaultStylesChild)

// The citation routes as a word-processor plug-in calls them: real sockets,
// the real server, plug-in server, citation editor, formatter, engine and
// styles over a real library store; the tests play the main window.
class CitationHttpCommandTest : public QObject
{
    Q_OBJECT

private:
    struct Routes
    {
        Routes()
        {
            lee = run.addToLibrary(QStringLiteral("Protein folding in cells"), 2001,
                                   QStringLiteral("Lee"));
            kim = run.addToLibrary(QStringLiteral("Enzyme kinase activity"), 1999,
                                   QStringLiteral("Kim"));
            SearchEngineFixture::indexAllOf(run.lib.engine);
            run.server->setSearchEngine(&run.lib.engine);
            listening = http.setup(HttpServer::AvailableListeningPort);
            http.addCommand(new RootCommand(&http, nullptr));
            command = new CitationHttpCommand(run.server.get(), run.handler, run.finder,
                                              &run.fetcher, &run.lib.log);
            http.addCommand(command);
        }

        quint16 port() const { return http.listeningPort(); }

        // One immediate request and its answer.
        HttpTestClient::Response call(const QByteArray &method, const QByteArray &path,
                                      const QByteArray &body = {}) const
        {
            PluginStandIn plugin(port());
            if (!plugin.send(method, path, body))
                return {};
            // Formatting loads a style engine first: slow on a busy machine.
            return plugin.answer(60000);
        }
        HttpTestClient::Response post(const QByteArray &path, const QVariantMap &body) const
        {
            return call("POST", path, JsonUtils::formatJson(body, false));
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
        bool typeAndTakeFirstResult(const QString &text)
        {
            QTest::keyClicks(field(), text);
            if (!TestTime::waitFor([this] {
                    return results()->isVisible() && results()->model()->rowCount() > 0;
                }))
                return false;
            QTest::keyClick(field(), Qt::Key_Return);
            return true;
        }

        QVariantMap citationOf(const Document::Pointer &document) const
        {
            return {{"citationCluster",
                     CitationCluster(QList<Document::Pointer> {document}, run.lib.library.account())
                             .jsonData()}};
        }

        FormatterFixture run;
        Document::Pointer lee;
        Document::Pointer kim;
        HttpServer http;
        bool listening = false;
        CitationHttpCommand *command = nullptr;
    };

    static QString uuidOf(const Document::Pointer &document)
    {
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        StyleFixtures::clearUserStyles();
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
        // These tests read citations back through the test-only route.
        CitationHttpCommand::setTestRoutesEnabled(true);
    }

    void cleanup() { StyleFixtures::clearUserStyles(); }

    void oneWaitingRequestAtATime()
    {
        Routes routes;
        QVERIFY(routes.listening);
        TestHttpServer styleServer;
        const QString uninstalled = styleServer.url(QStringLiteral("/styles/other")).toString();

        PluginStandIn first(routes.port());
        QVERIFY(first.post("/citation/choose/interactive", {{"citationEditorHint", "Cite"}}));
        QTRY_VERIFY(routes.editor() && routes.editor()->isVisible());

        HttpTestClient::Response busy
                = routes.post("/citation/choose/interactive", {{"citationEditorHint", "Again"}});
        QCOMPARE(busy.status(), 503);
        QCOMPARE(PluginStandIn::json(busy), (QVariantMap {{"error", "Corvanta is busy"}}));

        QSignalSpy selected(routes.run.server.get(), &PluginServerBase::citationStyleSelected);
        busy = routes.post("/citationStyle/set", {{"styleId", uninstalled}});
        QCOMPARE(busy.status(), 503);
        QCOMPARE(PluginStandIn::json(busy), (QVariantMap {{"error", "Corvanta is busy"}}));
        // Not fetched, not selected.
        QCOMPARE(styleServer.requestCount(), 0);
        QCOMPARE(selected.count(), 0);
        QVERIFY(!CslStyles::instance()->isAvailable(uninstalled));

        // Checked before the slot: 400 even now.
        const HttpTestClient::Response edit
                = routes.post("/citation/edit/interactive", {{"fieldCode", ""}});
        QCOMPARE(edit.status(), 400);
        QCOMPARE(PluginStandIn::json(edit),
                 (QVariantMap {{"error", "No citations specified to edit"}}));
        const HttpTestClient::Response format
                = routes.post("/formattedCitationsAndBibliography/interactive",
                              {{"citationClusters", QVariantList()}});
        QCOMPARE(format.status(), 400);
        QCOMPARE(PluginStandIn::json(format),
                 (QVariantMap {{"error", "No citation style specified"}}));

        // Immediate routes are served meanwhile.
        const HttpTestClient::Response account = routes.call("GET", "/userAccount");
        QCOMPARE(account.status(), 200);
        QCOMPARE(PluginStandIn::json(account).value("account").toString(),
                 routes.run.lib.library.account().databaseKey());
        QCOMPARE(routes.call("GET", "/citationStyle/selected").status(), 200);

        // The first request is still waiting for the user.
        QVERIFY(!first.answer(300).complete);
        QVERIFY(routes.editor()->isVisible());
        QTest::keyClick(routes.field(), Qt::Key_Escape);
        const HttpTestClient::Response answer = first.answer();
        QCOMPARE(answer.status(), 200);
        QVERIFY(routesTestItems(PluginStandIn::json(answer)).isEmpty());
        QCOMPARE(routes.command->asyncResponse(), nullptr);
    }

    void editorRoad_data()
    {
        QTest::addColumn<bool>("pick");
        QTest::newRow("two documents picked") << true;
        QTest::newRow("cancelled") << false;
    }

    void editorRoad()
    {
        QFETCH(bool, pick);
        Routes routes;
        const HttpTestClient::Response set
                = routes.post("/wordProcessor/set", {{"wordProcessor", "Writer"}, {"version", ""}});
        QCOMPARE(set.status(), 200);
        QCOMPARE(set.body, QByteArray("{}"));

        PluginStandIn plugin(routes.port());
        QVERIFY(plugin.post("/citation/choose/interactive", {{"footnoteIndex", 3}}));
        QTRY_VERIFY(routes.editor() && routes.editor()->isVisible());
        QTRY_COMPARE(QApplication::focusWidget(), routes.field());
        if (pick) {
            QVERIFY(routes.typeAndTakeFirstResult(QStringLiteral("Kim")));
            QVERIFY(routes.typeAndTakeFirstResult(QStringLiteral("Protein")));
            QVERIFY(plugin.answer(200).status() == 0);
            QTest::keyClick(routes.field(), Qt::Key_Return);
        } else {
            QTest::keyClick(routes.field(), Qt::Key_Escape);
        }
        const HttpTestClient::Response answer = plugin.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(answer.header("Content-Type"), QByteArray("application/json"));
        const QVariantList items = routesTestItems(PluginStandIn::json(answer));
        const FakeEventLog &log = routes.run.lib.log;
        if (!pick) {
            QVERIFY(items.isEmpty());
            QCOMPARE(routesTestEventCount(log, Event::SendDocumentsToTextProcessor), 0);
            return;
        }
        QCOMPARE(items.size(), 2);
        QVERIFY(items.at(0).toMap().value("uris").toStringList().join(' ').contains(
                CitationCluster::stripUuidBrackets(uuidOf(routes.kim))));
        QVERIFY(items.at(1).toMap().value("uris").toStringList().join(' ').contains(
                CitationCluster::stripUuidBrackets(uuidOf(routes.lee))));
        QCOMPARE(PluginStandIn::json(answer)
                         .value("citationCluster")
                         .toMap()
                         .value("properties")
                         .toMap()
                         .value("noteIndex")
                         .toInt(),
                 3);
        QCOMPARE(routesTestEventCount(log, Event::SendDocumentsToTextProcessor), 1);
        for (int i = 0; i < log.count(); ++i) {
            const Event event = log.fetchEvent(i);
            if (event.type() != Event::SendDocumentsToTextProcessor)
                continue;
            QCOMPARE(event.get(Event::TextProcessor).toString(), QStringLiteral("Writer"));
            // The event keeps one document id: the last one cited.
            QCOMPARE(event.get(Event::DocumentId).toString(), uuidOf(routes.lee));
        }
    }

    void browserPageCannotOpenTheEditor()
    {
        Routes routes;
        PluginStandIn page(routes.port());
        QVERIFY(page.send("POST", "/citation/choose/interactive", "{}",
                          "Origin: http://pages.example.org\r\n"));
        const HttpTestClient::Response refused = page.answer();
        QVERIFY(refused.complete);
        QVERIFY(refused.status() >= 400);
        QTest::qWait(200);
        QVERIFY(!routes.editor() || !routes.editor()->isVisible());
        QCOMPARE(routes.command->asyncResponse(), nullptr);
    }

    void styles()
    {
        Routes routes;
        const CslStyles::Pointer styles = CslStyles::instance();
        QVERIFY(styles->selectStyleForFormatCitationsAndBibliography(routesTestApaId));
        QCOMPARE(styles->selectedPresentationType(), CslStyles::InTextPresentation);

        // Installed: answered at once, and formatting takes it up.
        const HttpTestClient::Response set
                = routes.post("/citationStyle/set", {{"styleId", routesTestNoteId}});
        QCOMPARE(set.status(), 200);
        QCOMPARE(PluginStandIn::json(set), (QVariantMap {{"citationStyleUrl", routesTestNoteId}}));
        QCOMPARE(routes.command->asyncResponse(), nullptr);
        QCOMPARE(styles->selectedPresentationType(), CslStyles::NotePresentation);

        // The main window answers with the presentation type of the style
        // selected for formatting: 2 for the note style.
        QSignalSpy typeAsked(routes.run.server.get(),
                             &PluginServerBase::requestCitationStylePresentationType);
        PluginStandIn typeRequest(routes.port());
        QVERIFY(typeRequest.send("GET", "/citationStyle/getCitationStylePresentationType"));
        QTRY_COMPARE(typeAsked.count(), 1);
        routes.run.server->returnCitationStylePresentationType(styles->selectedPresentationType());
        const HttpTestClient::Response type = typeRequest.answer();
        QCOMPARE(type.status(), 200);
        QCOMPARE(PluginStandIn::json(type), (QVariantMap {{"presentationType", 2}}));

        // The style dialog's choice answers the choose route.
        QSignalSpy asked(routes.run.server.get(), &PluginServerBase::requestCitationStyle);
        PluginStandIn plugin(routes.port());
        QVERIFY(plugin.post("/citationStyle/choose/interactive",
                            {{"currentStyleUrl", routesTestNoteId}}));
        QTRY_COMPARE(asked.count(), 1);
        QCOMPARE(asked.first().first().toString(), routesTestNoteId);
        routes.run.server->setCitationStyle(routesTestIeeeId);
        const HttpTestClient::Response chosen = plugin.answer();
        QCOMPARE(chosen.status(), 200);
        QCOMPARE(PluginStandIn::json(chosen),
                 (QVariantMap {{"citationStyleUrl", routesTestIeeeId}}));
        QCOMPARE(styles->selectedPresentationType(), CslStyles::InTextPresentation);

        const QString unknown = QStringLiteral("http://styles.example.org/none");
        const HttpTestClient::Response name
                = routes.post("/citationStyle/getNameFromUrl", {{"citationStyleUrl", unknown}});
        QCOMPARE(name.status(), 404);
        QCOMPARE(PluginStandIn::json(name),
                 (QVariantMap {{"error", QStringLiteral("Citation style not available: %1")
                                                 .arg(unknown)}}));
        const HttpTestClient::Response known = routes.post(
                "/citationStyle/getNameFromUrl", {{"citationStyleUrl", routesTestIeeeId}});
        QCOMPARE(known.status(), 200);
        QCOMPARE(PluginStandIn::json(known).value("citationStyleName").toString(),
                 CslStyles::instance()->nameFromStyleId(routesTestIeeeId));
    }

    void noRecentStyleGivesAnEmptyList()
    {
        QByteArray output;
        QByteArray errors;
        QCOMPARE(TestRegistry::runChild(QStringLiteral("routesTestDefaultStyles"), &errors, &output),
                 0);
        QCOMPARE(output, QByteArray("200 {\"citationStyles\":[]}"));

        // Here, with styles used, the list names them.
        Routes routes;
        CslStyles::instance()->addToRecentlyUsed(routesTestIeeeId);
        const QVariantList styles = PluginStandIn::json(routes.call("GET", "/citationStyles/default"))
                                            .value("citationStyles")
                                            .toList();
        QVERIFY(styles.contains(QVariantMap {
                {"title", CslStyles::instance()->getStyleInformationFromStyleId(routesTestIeeeId)
                                  .metadata.title()},
                {"url", routesTestIeeeId}}));
    }

    void formattingFailures()
    {
        Routes routes;
        const QVariantMap broken {{"fieldCode", "ADDIN something else"},
                                  {"formattedText", "(Broken)"}};
        const QString lastError = routes.command->clusterFromVariantMap(broken)->lastError();
        QVERIFY(!lastError.isEmpty());
        HttpTestClient::Response failed = routes.post(
                "/formattedCitationsAndBibliography/interactive",
                {{"citationStyleUrl", routesTestApaId},
                 {"citationClusters",
                  QVariantList {routes.citationOf(routes.lee), routes.citationOf(routes.kim),
                                broken}}});
        QCOMPARE(failed.status(), 400);
        QCOMPARE(PluginStandIn::json(failed),
                 (QVariantMap {{"error", QStringLiteral("Citation formatting failed: %1").arg(lastError)},
                               {"citationIndex", 2}}));
        QCOMPARE(routes.run.handler->errors.size(), 1);

        // A whole-run failure names no citation.
        const QVariantMap unknown {{"fieldCode", "ADDIN Corvanta Citation{0000-gone} Prev{(Gone)}"},
                                   {"formattedText", "(Gone)"}};
        failed = routes.post("/formattedCitationsAndBibliography/interactive",
                             {{"citationStyleUrl", routesTestApaId},
                              {"citationClusters",
                               QVariantList {routes.citationOf(routes.lee), unknown,
                                             routes.citationOf(routes.kim)}}});
        QCOMPARE(failed.status(), 400);
        QCOMPARE(PluginStandIn::json(failed),
                 (QVariantMap {{"error", "Citation formatting failed: Too many unknown references"}}));

        // A style chosen now resumes that run, and the choice is answered
        // with the run's result.
        PluginStandIn plugin(routes.port());
        QVERIFY(plugin.post("/citationStyle/choose/interactive",
                            {{"currentStyleUrl", routesTestApaId}}));
        QSignalSpy asked(routes.run.server.get(), &PluginServerBase::requestCitationStyle);
        QTRY_COMPARE(asked.count(), 1);
        routes.run.server->setCitationStyle(routesTestIeeeId);
        const HttpTestClient::Response resumed = plugin.answer(30000);
        QCOMPARE(resumed.status(), 200);
        const QVariantMap reply = PluginStandIn::json(resumed);
        QCOMPARE(reply.value("citationStyleUrl").toString(), routesTestIeeeId);
        QCOMPARE(reply.value("citationClusters").toList().size(), 3);
        QVERIFY(QFile::exists(reply.value("bibliography").toString()));
        QTRY_COMPARE(routes.command->formatter(), nullptr);
    }

    void formattingSucceeds()
    {
        Routes routes;
        QTemporaryDir folder;
        const QVariantList citations {routes.citationOf(routes.kim), routes.citationOf(routes.lee)};
        const HttpTestClient::Response formatted = routes.post(
                "/formattedCitationsAndBibliography/interactive",
                {{"citationStyleUrl", routesTestApaId},
                 {"tempDirectory", folder.path()},
                 {"citationClusters", citations}});
        QCOMPARE(formatted.status(), 200);
        const QVariantMap reply = PluginStandIn::json(formatted);
        QCOMPARE(reply.keys(),
                 QStringList({"bibliography", "citationClusters", "citationStyleUrl"}));
        QCOMPARE(reply.value("citationStyleUrl").toString(), routesTestApaId);

        QList<CitationCluster::Pointer> clusters;
        for (const QVariant &citation : citations)
            clusters.append(routes.command->clusterFromVariantMap(citation.toMap()));
        const QStringList direct = CslStyles::instance()->formatCitationsAndBibliographyWithStyle(
                clusters, routesTestApaId, CslEngine::Rtf);
        const QVariantList results = reply.value("citationClusters").toList();
        QCOMPARE(results.size(), 2);
        for (int i = 0; i < 2; ++i) {
            const QVariantMap result = results.at(i).toMap();
            QCOMPARE(result.value("formattedText").toString(), direct.at(i));
            QCOMPARE(result.value("citationCluster")
                             .toMap()
                             .value("citationItems")
                             .toList()
                             .value(0)
                             .toMap()
                             .value("uris"),
                     citations.at(i)
                             .toMap()
                             .value("citationCluster")
                             .toMap()
                             .value("citationItems")
                             .toList()
                             .value(0)
                             .toMap()
                             .value("uris"));
        }
        // A folder the request names (here one of the user's own, such as
        // ~/.config/autostart) never takes the file: the program's private
        // runtime folder does.
        const QString bibliography = reply.value("bibliography").toString();
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        QCOMPARE(QFileInfo(bibliography).absolutePath(),
                 QFileInfo(runtime + "/corvanta-bibliographies").canonicalFilePath());
        QCOMPARE(int(QFileInfo(QFileInfo(bibliography).absolutePath()).permissions() & 0x7077),
                 0x7000);
        QVERIFY(QDir(folder.path()).isEmpty());
        QFile file(bibliography);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), direct.last());
        QTRY_COMPARE(routes.command->formatter(), nullptr);
    }

    // Another account may have made the folder's name first (in a shared
    // temporary folder, say): the file never goes there.
    void bibliographyNeverInAnotherAccountsFolder()
    {
        const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
        const QString planted = runtime + "/corvanta-bibliographies";
        QDir(planted).removeRecursively();
        QVERIFY(QDir().mkpath(planted));
        const QByteArray native = QFile::encodeName(planted);
        if (::chown(native.constData(), 65534, 65534) != 0) {
            QDir(planted).removeRecursively();
            QSKIP("cannot give a folder to another account here (not root)");
        }
        ::chmod(native.constData(), 0777);
        Routes routes;
        const HttpTestClient::Response formatted
                = routes.post("/formattedCitationsAndBibliography/interactive",
                              {{"citationStyleUrl", routesTestApaId},
                               {"citationClusters", QVariantList {routes.citationOf(routes.kim)}}});
        const QString bibliography
                = PluginStandIn::json(formatted).value("bibliography").toString();
        const bool plantedEmpty = QDir(planted).isEmpty();
        const uint plantedOwner = QFileInfo(planted).ownerId();
        QDir(planted).removeRecursively();
        QCOMPARE(formatted.status(), 200);
        QVERIFY(plantedEmpty);
        QCOMPARE(plantedOwner, 65534u);
        QVERIFY(QFile::exists(bibliography));
        QCOMPARE(QFileInfo(QFileInfo(bibliography).absolutePath()).ownerId(), uint(::geteuid()));
        QTRY_COMPARE(routes.command->formatter(), nullptr);
    }

    void immediateRoutes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("focus, id as text") << QByteArray("/allowSetFocus")
                                           << QByteArray("{\"processId\":\"5\"}") << 200
                                           << QByteArray("{\"success\":true}");
        QTest::newRow("focus, no id")
                << QByteArray("/allowSetFocus") << QByteArray("{}") << 400
                << QByteArray("{\"error\":\"Process ID not specified or invalid.\"}");
        QTest::newRow("word processor, one key")
                << QByteArray("/wordProcessor/set") << QByteArray("{\"wordProcessor\":\"Writer\"}")
                << 400
                << QByteArray("{\"error\":\"Request body must contain \\\"wordProcessor\\\" and "
                              "\\\"version\\\" keys\"}");
        QTest::newRow("word processor, empty texts")
                << QByteArray("/wordProcessor/set")
                << QByteArray("{\"wordProcessor\":\"\",\"version\":\"\"}") << 200 << QByteArray("{}");
        QTest::newRow("unknown uuid")
                << QByteArray("/testMethods/citationCluster/getFromUuid")
                << QByteArray("{\"documentUuid\":\"{0000-none}\"}") << 404
                << QByteArray("{\"error\":\"Document with UUID {0000-none} doesn't exist\"}");
    }

    void immediateRoutes()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        Routes routes;
        const HttpTestClient::Response response = routes.call("POST", path, body);
        QCOMPARE(response.status(), status);
        QCOMPARE(response.body, answer);
        QCOMPARE(response.header("Content-Type"), QByteArray("application/json"));
    }

    void emptyBodiesAndTheIndex()
    {
        Routes routes;
        int postRoutes = 0;
        for (const HttpCommand::Route &route : routes.command->routes()) {
            if (route.verb != HttpCommand::Route::Post)
                continue;
            ++postRoutes;
            const HttpTestClient::Response response = routes.call("POST", route.path.toUtf8());
            QCOMPARE(response.status(), 400);
            QCOMPARE(PluginStandIn::json(response),
                     (QVariantMap {{"error", "Could not parse JSON request"}}));
        }
        QCOMPARE(postRoutes, 12);
        QVERIFY(!routes.editor());

        const HttpTestClient::Response index = routes.call("GET", "/");
        QCOMPARE(index.status(), 200);
        // The log page's switch is a route of its own.
        QCOMPARE(index.body.count("<a href=\"/run?command="), 21);
        QVERIFY(index.body.contains("command=/citation/choose/interactive&method=POST"));
        QVERIFY(index.body.contains("command=/citationStyles/default&method=GET"));
    }

    // A route for tests only gives any local page a document's title
    // without a token: outside the tests it does not exist.
    void testRouteIsAbsentOutsideTests()
    {
        CitationHttpCommand::setTestRoutesEnabled(false);
        Routes routes;
        CitationHttpCommand::setTestRoutesEnabled(true);
        const HttpTestClient::Response answer = routes.post(
                "/testMethods/citationCluster/getFromUuid", {{"documentUuid", uuidOf(routes.lee)}});
        QCOMPARE(answer.status(), 404);
        QVERIFY(!answer.body.contains("Protein folding"));
    }

    void testRouteAndMerge()
    {
        Routes routes;
        const HttpTestClient::Response found = routes.post(
                "/testMethods/citationCluster/getFromUuid", {{"documentUuid", uuidOf(routes.lee)}});
        QCOMPARE(found.status(), 200);
        const QVariantMap cited = PluginStandIn::json(found).value("citationCluster").toMap();
        QCOMPARE(cited, routes.citationOf(routes.lee).value("citationCluster").toMap());

        // Two citations of one document, each with a link of its own.
        QVariantMap first = cited;
        QVariantMap second = cited;
        auto withLink = [](QVariantMap cluster, const QString &link) {
            QVariantList items = cluster.value("citationItems").toList();
            QVariantMap item = items.first().toMap();
            item.insert("uris", item.value("uris").toStringList() + QStringList {link});
            items[0] = item;
            cluster.insert("citationItems", items);
            return cluster;
        };
        first = withLink(first, QStringLiteral("http://mirror.example.org/items/1"));
        second = withLink(second, QStringLiteral("http://mirror.example.org/items/2"));
        const HttpTestClient::Response merged = routes.post(
                "/citations/merge",
                {{"citationClusters", QVariantList {QVariantMap {{"citationCluster", first}},
                                                    QVariantMap {{"citationCluster", second}}}}});
        QCOMPARE(merged.status(), 200);
        const QVariantList items = routesTestItems(PluginStandIn::json(merged));
        QCOMPARE(items.size(), 1);
        const QStringList uris = items.first().toMap().value("uris").toStringList();
        QVERIFY(uris.contains(QStringLiteral("http://mirror.example.org/items/1")));
        QVERIFY(uris.contains(QStringLiteral("http://mirror.example.org/items/2")));
    }

    void handEditedCitationIsChecked_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("kept") << true;
        QTest::newRow("dropped") << false;
    }

    void handEditedCitationIsChecked()
    {
        QFETCH(bool, keep);
        Routes routes;
        routes.run.handler->keepManualEdit = keep;
        QVariantMap cluster = routes.citationOf(routes.kim).value("citationCluster").toMap();
        cluster.insert("corvanta", QVariantMap {{"formattedCitation", "(Kim, 1999)"}});
        const HttpTestClient::Response response = routes.post(
                "/citation/update/interactive",
                {{"citationCluster", cluster}, {"formattedText", "Kim's enzyme paper"}});
        QCOMPARE(response.status(), 200);
        QCOMPARE(routes.run.handler->manualEdits.size(), 1);
        QCOMPARE(routes.run.handler->manualEdits.first().first, QStringLiteral("Kim's enzyme paper"));
        const QVariantMap product = PluginStandIn::json(response)
                                            .value("citationCluster")
                                            .toMap()
                                            .value("corvanta")
                                            .toMap();
        QCOMPARE(product.value("manualFormatting").toString(),
                 keep ? QStringLiteral("Kim's enzyme paper") : QString());

        // Text as formatted: no question.
        const HttpTestClient::Response unchanged = routes.post(
                "/citation/update/interactive",
                {{"citationCluster", cluster}, {"formattedText", "(Kim, 1999)"}});
        QCOMPARE(unchanged.status(), 200);
        QCOMPARE(routes.run.handler->manualEdits.size(), 1);
    }
};

CORVANTA_TEST_CLASS(CitationHttpCommandTest)
#include "tst_CitationHttpCommand.moc"
