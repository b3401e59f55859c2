/*
 * Drives the citation routes end to end: PluginStandIn sends real HTTP requests to the server set
 * up by the Routes fixture, while the tests press keys, click message boxes and answer signals as
 * the user and the main window would. Sending and reading are separate steps, so one request can
 * be left waiting while others are made. The routes do their work on the window thread, which is
 * also the tests' own, so waits have to keep the event loop running; heavy load therefore comes
 * from forked processes. The watch classes and RoutesTestPeak measure what that load does to
 * boxes, event loop and memory.
 */
#include "common/MessageBoxWatcher.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "FormatterFixture.h"
#include "citationFormat/StyleFixtures.h"
#include "httpServer/ForkedPeer.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/QHttpConnection.h"
#include "httpServer/RootCommand.h"
#include "wordProcessorIntegration/CitationHttpCommand.h"
#include "wordProcessorIntegration/DocumentListEdit.h"
#include "wordProcessorIntegration/MessageBoxErrorHandler.h"

#include <QApplication>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <iostream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The tests rely on how these styles present citations: styles() expects in-text presentation for
// the first two and note presentation for the third, so that a change of style shows up as a
// change of selectedPresentationType().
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

    // Returns false only when the connection cannot be made. True means the request was handed to
    // the client, not that it was answered, so callers still have to check answer().
    bool send(const QByteArray &method, const QByteArray &path, const QByteArray &body = {},
              const QByteArray &extraHeaders = {})
    {
        if (!m_client.connectTo(m_port))
            return false;
        QByteArray headers = extraHeaders;
        // A POST is declared as JSON even when its body is empty, so the empty-body test reaches
        // the JSON parsing of each route rather than a difference in headers.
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

// The message boxes on screen, sampled while the event loop runs (also in
// a loop of a box's own): the most seen at once. Past its deadline it
// closes every box it sees, so that boxes that each wait in a loop of their
// own unwind and the test ends.
class RoutesTestBoxWatch
{
public:
    // The connection has no context object, but its sender is a member, so it ends with the watch
    // and the captured `this` cannot be used after destruction. The deadline counts from
    // construction, so a watch is created just before the boxes it is to see.
    explicit RoutesTestBoxWatch(int deadlineMs)
    {
        m_started.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this, deadlineMs] {
            // Sampled on each 10 ms tick: a box that opens and closes between two ticks is not
            // counted. Three boxes waiting inside one another are seen together, because each
            // inner loop still runs this timer, and m_most becomes 3.
            const QList<QMessageBox *> boxes = shown();
            m_most = qMax(m_most, boxes.size());
            if (m_started.elapsed() < deadlineMs)
                return;
            // Answers No, the same as closeAll(), so that no hand edit is kept by a box the watch
            // closed. Later ticks close boxes that open after this one.
            for (QMessageBox *box : boxes)
                box->done(QMessageBox::No);
        });
        m_timer.start(10);
    }
    int most() const { return m_most; }

    static QList<QMessageBox *> shown() { return shownMessageBoxes(); }
    static void closeAll()
    {
        for (QMessageBox *box : shown())
            box->done(QMessageBox::No);
    }

private:
    QTimer m_timer;
    QElapsedTimer m_started;
    int m_most = 0;
};

// The longest the event loop went without running a timer meanwhile.
class RoutesTestStallWatch
{
public:
    RoutesTestStallWatch()
    {
        // Started before the timer, so that the time until the first tick counts as a gap as well
        // and a stall right after construction is not lost.
        m_last.start();
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // restart() returns the time since the previous tick and begins the next measurement
            // in one step, so no time falls between two gaps. With ticks at 5, 10 and 90 ms the
            // gaps are 5, 5 and 80, and m_longest ends at 80.
            m_longest = qMax(m_longest, m_last.restart());
        });
        m_timer.start(5);
    }
    // Includes the gap that is still open, since a stall that has just ended may not have let the
    // timer run yet. Read it right after the step being measured: any later work that does not run
    // the event loop would be counted too.
    qint64 longest() const { return qMax(m_longest, m_last.elapsed()); }

private:
    QTimer m_timer;
    QElapsedTimer m_last;
    qint64 m_longest = 0;
};

// What a client beside a flood gets: a kept connection asked twice, 300 ms
// apart (as the bridge's client does), and a connection per call closed
// after its answer (as the LibreOffice extension does).
bool routesTestClientsServed(quint16 port)
{
    // Runs all three calls even when an early one fails and combines the results at the end. The
    // pause in the middle makes a successful run last at least 300 ms, which callers that time it
    // have to allow for.
    const int timeout = TestTime::scaled(5000);
    const QByteArray json = "Content-Type: application/json\r\n";
    const QByteArray set = "{\"wordProcessor\":\"Writer\",\"version\":\"7\"}";
    HttpTestClient kept;
    const bool keptSent
            = kept.connectAndSend(port, HttpTestClient::request("GET", "/userAccount", port));
    const bool keptFirst = kept.readResponse(timeout).status() == 200;
    // qWait keeps the event loop running, so the server goes on serving the flood while this
    // connection is idle. The second request then shows that an idle kept connection has not been
    // dropped or pushed aside.
    QTest::qWait(300);
    kept.send(HttpTestClient::request("POST", "/wordProcessor/set", port, json, set));
    const bool keptSecond = kept.readResponse(timeout).status() == 200;
    HttpTestClient once;
    const bool onceSent = once.connectAndSend(
            port,
            HttpTestClient::request("POST", "/wordProcessor/set", port,
                                    json + "Connection: close\r\n", set));
    const bool onceServed = once.readResponse(timeout).status() == 200;
    return keptSent && keptFirst && keptSecond && onceSent && onceServed;
}

// What one flooding process holds, made before the fork.
struct RoutesTestFlood
{
    // Gives both vectors one entry per connection up front. The flooding process works on its own
    // copy after the fork, so nothing it changes here is seen by the test.
    explicit RoutesTestFlood(size_t connections)
        : flooding(connections)
        , polled(connections)
    { }
    std::vector<PeerFlood::Connection> flooding;
    std::vector<pollfd> polled;
    std::vector<int> kept;
};

int routesTestEventCount(const FakeEventLog &log, Event::Type type)
{
    int count = 0;
    // Adds one for each event of the given type; an empty log gives 0, which is what the cancelled
    // editor is expected to leave for the event that records a sent citation.
    for (int i = 0; i < log.count(); ++i)
        count += log.fetchEvent(i).type() == type ? 1 : 0;
    return count;
}

// The hand edit an answered cluster keeps; empty when it keeps none.
QString routesTestManualFormatting(const HttpTestClient::Response &answer)
{
    return JsonUtils::getValueAtPath(JsonUtils::parseObject(answer.body),
                                     QStringLiteral("citationCluster.corvanta.manualFormatting"))
            .toString();
}

QVariantList routesTestItems(const QVariantMap &reply)
{
    // A missing key yields an invalid variant and so an empty list. An error reply therefore looks
    // like a citation without items; callers compare the status first to tell the two apart.
    return reply.value(QStringLiteral("citationCluster"))
            .toMap()
            .value(QStringLiteral("citationItems"))
            .toList();
}

// A fresh process has used no style yet: it asks its own server for the
// recently used styles and prints the answer's body.
int routesTestDefaultStylesChild(int &argc, char **argv)
{
    // The application object comes first, because the widgets and the event loop used afterwards
    // need it. It keeps a reference to argc, which is why argc is passed by reference down to
    // here.
    QApplication application(argc, argv);
    Document::initClass();
    HttpServer server;
    // The exit code tells where the child stopped: 2 when it cannot listen, 3 when it cannot
    // connect to itself, 0 once an answer was printed. The parent expects 0 before it looks at the
    // output.
    if (!server.setup(HttpServer::AvailableListeningPort))
        return 2;
    PluginServer pluginServer(nullptr, nullptr, Account(), nullptr, nullptr);
    server.addCommand(new CitationHttpCommand(&pluginServer, {}, {}, nullptr, nullptr));
    PluginStandIn plugin(server.listeningPort());
    if (!plugin.send("GET", "/citationStyles/default"))
        return 3;
    const HttpTestClient::Response response = plugin.answer();
    // Prints status, a blank and the body, such as `200 {"citationStyles":[]}`, which the parent
    // compares byte for byte. The flush makes sure it is written before the process ends.
    std::cout << response.status() << ' ' << response.body.constData() << std::flush;
    return 0;
}

// `count` citations of no known document, as `{"id":"1"}` each.
QByteArray routesTestIdList(int count)
{
    QByteArray list;
    // `{"id":"1"}` takes 10 bytes and the comma before all but the first makes 11, so the list is
    // 11 * count - 1 bytes long; two citations take 21. The flood bodies below get their sizes
    // from this.
    list.reserve(count * 11);
    for (int i = 0; i < count; ++i)
        list += i ? ",{\"id\":\"1\"}" : "{\"id\":\"1\"}";
    return list;
}

// One citation field of `count` such citations, as JSON in the body.
QByteArray routesTestInlineField(int count)
{
    // The wrapping adds 40 bytes to the list, so the body is 11 * count + 39 bytes: 50 for one
    // citation. The body is written by hand so that building hundreds of thousands of citations
    // stays cheap.
    return "{\"citationCluster\":{\"citationItems\":[" + routesTestIdList(count) + "]}}";
}

// The same field in a field code, as the bridge sends it.
QString routesTestFieldCode(int count)
{
    // With one citation the code is 49 characters long: 19 for the words in front, 18 up to the
    // opening bracket, 10 for the citation and 2 to close. The row on the length of a field code
    // pads it from there.
    return "ADDIN CSL_CITATION {\"citationItems\":[" + QString::fromLatin1(routesTestIdList(count))
            + "]}";
}

QByteArray routesTestFieldCodeBody(int count)
{
    // The field code is itself a JSON string here, so its quotes are escaped: a citation of 10
    // bytes grows to 14, or 15 with its comma. The route has to unpack the string before it can
    // see how many citations it holds.
    return JsonUtils::formatJson(QVariantMap {{"fieldCode", routesTestFieldCode(count)}});
}

// The older field code: the cited documents' uuids.
QByteArray routesTestUuidFieldCodeBody(int count)
{
    QStringList uuids;
    // Pads each number with zeros to eight digits, so 12 becomes 00000012. All entries differ,
    // which keeps the number of cited documents equal to `count` even if equal ones were to be
    // joined.
    for (int i = 0; i < count; ++i)
        uuids.append(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
    return JsonUtils::formatJson(QVariantMap {
            {"fieldCode", "ADDIN Corvanta Citation{" + uuids.join(';') + "} Prev{(A)}"}});
}

QByteArray routesTestMergeOfOneField(int count)
{
    // Puts the whole load into a single field, so that it is the limit for one merged field that
    // is met and not the limit on the number of fields.
    return "{\"citationClusters\":[" + routesTestInlineField(count) + "]}";
}

// A document's fields, without a style: refused 400 once within bounds.
QByteArray routesTestDocument(int fields, int citationsEach)
{
    QVariantList clusters;
    for (int i = 0; i < fields; ++i) {
        // With citationsEach at 0 the fields are empty objects, which tests the number of fields
        // by itself. Otherwise each field carries a field code, and fields times citationsEach is
        // the total for the document.
        clusters.append(citationsEach
                                ? QVariantMap {{"fieldCode", routesTestFieldCode(citationsEach)}}
                                : QVariantMap());
    }
    return JsonUtils::formatJson(QVariantMap {{"citationClusters", clusters}});
}

// A body whose "x" nests arrays `depth` deep in all, the body's own object
// counted.
QByteArray routesTestNested(const QByteArray &members, int depth)
{
    // The outer object is the first level, so depth - 1 brackets follow: a depth of 32 gives 31 of
    // them. `members` must be empty or end in a comma, and depth must be at least 2, as otherwise
    // "x" would have no value.
    return "{" + members + "\"x\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + "}";
}

// `values` values in all: the body, its list of lists and their numbers.
QByteArray routesTestValues(int values)
{
    QByteArray body = "{\"citationStyleUrl\":\"http://styles.example.org/none\",\"x\":[";
    // Three values are already spent: the body object, the style address and the outer list. Keys
    // are not counted as values.
    int left = values - 3;
    for (bool first = true; left > 0; first = false) {
        // A list counts as one value besides its numbers, so a full one uses up 1000. For 10000
        // values, 9997 remain: nine lists with 999 numbers leave 997, and a tenth with 996 numbers
        // ends exactly at zero. When a single value is left, the list is empty.
        const int numbers = qMin(left - 1, 999);
        // Each number is written with a comma behind it and the last comma is cut off. An empty
        // list has no comma to cut, hence the chop by 0 then.
        body += (first ? "[" : ",[") + QByteArray("1,").repeated(numbers).chopped(numbers ? 1 : 0)
                + "]";
        left -= numbers + 1;
    }
    return body + "]}";
}

// The growth of this process's peak memory since start(), in bytes.
class RoutesTestPeak
{
public:
    void start()
    {
        // Takes the memory resident now as the base. Whatever the test has built before this call,
        // such as a large request body, is thus left out of growth().
        m_before = field("VmRSS:");
        // Lets the peak fall back to what is held now.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 here makes Linux reset the peak to the current resident size. Without it VmHWM
        // would still hold the highest point of earlier tests, and growth() would report their
        // use.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
    }
    // The peak keeps memory that was taken and given back in between, so a short spike during a
    // request still shows.
    qint64 growth() const { return field("VmHWM:") - m_before; }

private:
    // Finds the line that starts with `name`, which includes the colon, and converts from the kB
    // of /proc to bytes: `VmRSS:   2048 kB` gives 2097152. Returns 0 when the file or the line
    // cannot be read.
    static qint64 field(const char *name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        // Reads everything at once, as files in /proc report a size of 0 and cannot be read by
        // their length.
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').first().toLongLong()
                        * 1024;
        }
        return 0;
    }
    qint64 m_before = 0;
};

} // namespace

// The name given here is the one noRecentStyleGivesAnEmptyList() passes to
// TestRegistry::runChild(), so the two have to stay the same.
CORVANTA_TEST_APPLICATION_CHILD(routesTestDefaultStyles, routesTestDefaultStylesChild)

// The citation routes as a word-processor plug-in calls them: real sockets,
// the real server, plug-in server, citation editor, formatter, engine and
// styles over a real library store; the tests play the main window.
class CitationHttpCommandTest : public QObject
{
    Q_OBJECT

private:
    // One complete setup for a test: library, plug-in server, HTTP server and command. `http` is
    // declared after `run` and so is destroyed first, which matters because the command holds
    // pointers to the fetcher and the log inside `run`.
    struct Routes
    {
        // The recording handler unless another is given.
        explicit Routes(const QSharedPointer<FormattingErrorHandler> &handler = {})
        {
            // Both documents have to be in the library before the index is built, or the editor's
            // search would not find them. Their titles, years and names share no word, so a typed
            // word picks out one of them.
            lee = run.addToLibrary(QStringLiteral("Protein folding in cells"), 2001,
                                   QStringLiteral("Lee"));
            kim = run.addToLibrary(QStringLiteral("Enzyme kinase activity"), 1999,
                                   QStringLiteral("Kim"));
            SearchEngineFixture::indexAllOf(run.lib.engine);
            run.server->setSearchEngine(&run.lib.engine);
            // Takes any free port, so tests do not depend on a fixed one; requests read it back
            // through port(). The result is kept in `listening` instead of being checked here, as
            // a constructor cannot fail a Qt test.
            listening = http.setup(HttpServer::AvailableListeningPort);
            http.addCommand(new RootCommand(&http, nullptr));
            // Kept as a raw pointer besides being handed to the server, so that tests can look at
            // the waiting responses and the formatter and call clusterFromVariantMap() directly.
            command = new CitationHttpCommand(
                    run.server.get(),
                    handler ? handler : QSharedPointer<FormattingErrorHandler>(run.handler),
                    run.finder, &run.fetcher, &run.lib.log);
            http.addCommand(command);
        }

        quint16 port() const { return http.listeningPort(); }

        // One immediate request and its answer.
        HttpTestClient::Response call(const QByteArray &method, const QByteArray &path,
                                      const QByteArray &body = {}) const
        {
            // Uses a connection of its own for each call, which ends when the function returns. If
            // the connection fails, an empty response is returned and the caller's status check
            // fails.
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

        // Null until a request has opened the editor. field() and results() use it without a
        // check, so tests first wait until it exists and is visible.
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
            // The search runs while the event loop does, so Return must wait for a visible list
            // with rows. Pressed too early it would have another meaning: with no text typed,
            // editorRoad() uses the same key to finish the citation.
            QTest::keyClicks(field(), text);
            if (!TestTime::waitFor([this] {
                    return results()->isVisible() && results()->model()->rowCount() > 0;
                }))
                return false;
            QTest::keyClick(field(), Qt::Key_Return);
            return true;
        }

        // Gives the shape in which routes both take and return a citation, so the result can be
        // sent as a body, put into a list of clusters or compared with a reply.
        QVariantMap citationOf(const Document::Pointer &document) const
        {
            return {{"citationCluster",
                     CitationCluster(QList<Document::Pointer> {document}, run.lib.library.account())
                             .jsonData()}};
        }

        // A citation of Kim whose text in the document was edited by hand.
        QVariantMap handEdited() const
        {
            // The edit is recognised by two texts that differ: "(Kim, 1999)" is recorded as what
            // was formatted, while the document now holds "Kim's enzyme paper". Sending equal
            // texts raises no question.
            QVariantMap cluster = citationOf(kim).value("citationCluster").toMap();
            cluster.insert("corvanta", QVariantMap {{"formattedCitation", "(Kim, 1999)"}});
            return {{"citationCluster", cluster}, {"formattedText", "Kim's enzyme paper"}};
        }
        // A field code of Lee whose JSON names another CSL citation schema.
        QString fieldCodeOfAnotherSchema() const
        {
            // Changes nothing but the schema, which is what brings up the schema warning in the
            // merge flood. The document is also named by its uuid without braces, as this form of
            // field code supplies the braces itself.
            QVariantMap json = citationOf(lee).value("citationCluster").toMap();
            json.insert("schema", "https://example.org/csl-citation-9.json");
            return "ADDIN Corvanta Citation{" + CitationCluster::stripUuidBrackets(uuidOf(lee))
                    + "} CSL_CITATION " + QString::fromUtf8(JsonUtils::formatJson(json, false));
        }

        // A merge of `fields` citation fields, each citing `items` documents
        // that are not in the library, all different.
        static QByteArray mergeBody(int fields, int items)
        {
            // Item ids start again in each field, so ITEM-1 occurs in all of them; it is the
            // title, such as "Paper 1.2" for field 1 and item 2, that makes the documents
            // different. A merge must therefore keep every one, and backToBackMerges relies on
            // that count. Years repeat from 2000 to 2019.
            QVariantList clusters;
            for (int field = 0; field < fields; ++field) {
                QVariantList citationItems;
                for (int item = 0; item < items; ++item) {
                    const QString title = QStringLiteral("Paper %1.%2").arg(field).arg(item);
                    citationItems.append(QVariantMap {
                            {"id", QStringLiteral("ITEM-%1").arg(item + 1)},
                            {"itemData",
                             QVariantMap {{"type", "article-journal"},
                                          {"title", title},
                                          {"author", QVariantList {QVariantMap {
                                                             {"family", "Author"},
                                                             {"given", QString::number(item)}}}},
                                          {"issued", QVariantMap {{"date-parts",
                                                                   QVariantList {QVariantList {
                                                                           2000 + item % 20}}}}}}}});
                }
                clusters.append(QVariantMap {
                        {"citationCluster",
                         QVariantMap {{"citationItems", citationItems},
                                      {"schema", CitationCluster::cslCitationSchemaUri}}}});
            }
            return JsonUtils::formatJson(QVariantMap {{"citationClusters", clusters}}, false);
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
        // The value comes with braces around it, so callers that look for it in links or put it
        // into a field code strip them first.
        return document->fieldValue<QString>(DocumentEnums::UuidField);
    }

private slots:
    void initTestCase()
    {
        // Settings made here hold for the whole process. The schema prompt is replaced by one that
        // does nothing, as a real box would wait for a user; the flood test puts the program's own
        // prompt in for its run and then returns to this one.
        Document::initClass();
        StyleFixtures::clearUserStyles();
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
        // These tests read citations back through the test-only route.
        CitationHttpCommand::setTestRoutesEnabled(true);
    }

    // Runs after each test, also after a failed one, so that a style installed by one test is not
    // found by the next.
    void cleanup() { StyleFixtures::clearUserStyles(); }

    void oneWaitingRequestAtATime()
    {
        // The first request keeps the editor open and with it the place for waiting requests.
        // While it is held, three kinds of request are tried: those that need the place, those
        // with a mistake in them, and those answered at once.
        Routes routes;
        QVERIFY(routes.listening);
        TestHttpServer styleServer;
        // The address points to a server of the test's own, so that any attempt to fetch the style
        // would show up in requestCount() rather than go out to the network.
        const QString uninstalled = styleServer.url(QStringLiteral("/styles/other")).toString();

        PluginStandIn first(routes.port());
        QVERIFY(first.post("/citation/choose/interactive", {{"citationEditorHint", "Cite"}}));
        QTRY_VERIFY(routes.editor() && routes.editor()->isVisible());

        HttpTestClient::Response busy
                = routes.post("/citation/choose/interactive", {{"citationEditorHint", "Again"}});
        QCOMPARE(busy.status(), 503);
        QCOMPARE(PluginStandIn::json(busy), (QVariantMap {{"error", "Corvanta is busy"}}));

        // Has to exist before the request is sent, as a spy only counts signals emitted after its
        // creation.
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
        // The place must be free again once the user has cancelled; otherwise each later request
        // that waits would be refused as busy.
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
        // Setting the word processor comes first, because its name is what the recorded event is
        // expected to carry at the end. An empty version is accepted.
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
            // Picking documents must not answer the request: no status has arrived after two
            // picks. The next Return, pressed with no text typed, is what finishes the citation.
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
        // The citations keep the order in which they were picked: Kim's document first, then
        // Lee's, found by a word of its title.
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
        // Two documents cited at once still make one event. The count is checked before the loop,
        // which would otherwise pass without comparing anything if no such event existed.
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
        // The body by itself is acceptable, since an empty object opens the editor in other tests.
        // The Origin header is thus what has to get the request refused.
        QVERIFY(page.send("POST", "/citation/choose/interactive", "{}",
                          "Origin: http://pages.example.org\r\n"));
        const HttpTestClient::Response refused = page.answer();
        QVERIFY(refused.complete);
        QVERIFY(refused.status() >= 400);
        // Gives the event loop time to open the editor, should the request have been passed on
        // after its refusal. Without the pause, the check below could run too early to notice.
        QTest::qWait(200);
        QVERIFY(!routes.editor() || !routes.editor()->isVisible());
        QCOMPARE(routes.command->asyncResponse(), nullptr);
    }

    void styles()
    {
        Routes routes;
        const CslStyles::Pointer styles = CslStyles::instance();
        // Starts from an in-text style, so that the note presentation seen after the request can
        // only come from the request.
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
        // The signal arrives through the event loop once the server has read the request. The
        // value must not be returned before that, as no request would be waiting for it yet.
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
        // Plays the choice in the dialog. It differs from the current style in the request, so the
        // reply shows that the choice was used, and the return to in-text presentation shows that
        // it was selected for formatting too.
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
        // A separate process is needed because CslStyles::instance() is shared by the whole test
        // process, where earlier tests may already have used styles. The child starts with none.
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
        // Reads the expected error from the cluster itself, so that the test follows its wording
        // and checks only that the route passes it on.
        const QString lastError = routes.command->clusterFromVariantMap(broken)->lastError();
        QVERIFY(!lastError.isEmpty());
        HttpTestClient::Response failed = routes.post(
                "/formattedCitationsAndBibliography/interactive",
                {{"citationStyleUrl", routesTestApaId},
                 {"citationClusters",
                  QVariantList {routes.citationOf(routes.lee), routes.citationOf(routes.kim),
                                broken}}});
        // The index counts from 0 in the order sent: Lee is 0, Kim is 1 and the broken field is 2.
        // The plug-in can use it to find the field in the document.
        QCOMPARE(failed.status(), 400);
        QCOMPARE(PluginStandIn::json(failed),
                 (QVariantMap {{"error", QStringLiteral("Citation formatting failed: %1").arg(lastError)},
                               {"citationIndex", 2}}));
        QCOMPARE(routes.run.handler->errors.size(), 1);

        // A whole-run failure names no citation.
        const QVariantMap unknown {{"fieldCode", "ADDIN Corvanta Citation{0000-gone} Prev{(Gone)}"},
                                   {"formattedText", "(Gone)"}};
        // The unknown document stands at index 1, between two good ones, yet the reply carries no
        // citationIndex: the failure belongs to the run as a whole.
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
        // The request for a style carried no citations. The three in the reply come from the
        // failed run, which must therefore still be held by the command when the choice is made.
        QCOMPARE(reply.value("citationClusters").toList().size(), 3);
        QVERIFY(QFile::exists(reply.value("bibliography").toString()));
        // Waited for instead of compared at once, since the formatter may go only after the answer
        // has been sent.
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
        // The map sorts its keys, so the list is in alphabetical order. Comparing all of them also
        // shows that neither an error nor a citationIndex is included.
        QCOMPARE(reply.keys(),
                 QStringList({"bibliography", "citationClusters", "citationStyleUrl"}));
        QCOMPARE(reply.value("citationStyleUrl").toString(), routesTestApaId);

        QList<CitationCluster::Pointer> clusters;
        for (const QVariant &citation : citations)
            clusters.append(routes.command->clusterFromVariantMap(citation.toMap()));
        // Formats the same citations without HTTP to get the expected texts. The result holds one
        // text per citation in order, followed by the bibliography, hence at(i) for the citations
        // and last() for the file.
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
        // Qt keeps the owner's rights in 0x7000, the current user's in 0x0700, the group's in
        // 0x0070 and everyone else's in 0x0007. The mask leaves out the current user's, and the
        // result demands full rights for the owner and none for group or others.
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
        // An earlier test may have made this folder with a bibliography in it. It has to go first,
        // so that the planted one is empty and anything found in it later comes from this run.
        QDir(planted).removeRecursively();
        QVERIFY(QDir().mkpath(planted));
        const QByteArray native = QFile::encodeName(planted);
        // Giving a folder away needs root. Without that right the planted folder is removed again
        // before skipping, so the following tests find the place as it was.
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
        // The state is read and the folder removed before the first check, because a failed check
        // leaves the function at once and the planted folder would stay behind for other tests.
        const bool plantedEmpty = QDir(planted).isEmpty();
        const uint plantedOwner = QFileInfo(planted).ownerId();
        QDir(planted).removeRecursively();
        QCOMPARE(formatted.status(), 200);
        QVERIFY(plantedEmpty);
        QCOMPARE(plantedOwner, 65534u);
        QVERIFY(QFile::exists(bibliography));
        // The bibliography must lie in a folder owned by the account that runs the program,
        // wherever that folder ends up; its path is deliberately not fixed here.
        QCOMPARE(QFileInfo(QFileInfo(bibliography).absolutePath()).ownerId(), uint(::geteuid()));
        QTRY_COMPARE(routes.command->formatter(), nullptr);
    }

    void immediateRoutes_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        // Each row gives the exact body of the answer. Together they set out what is accepted: a
        // process id sent as text counts, a missing key is refused, and a key with an empty text
        // is present and so accepted.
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
        // Goes through the routes the command itself lists, so a new POST route is covered without
        // a change here, except for the count below.
        for (const HttpCommand::Route &route : routes.command->routes()) {
            if (route.verb != HttpCommand::Route::Post)
                continue;
            ++postRoutes;
            const HttpTestClient::Response response = routes.call("POST", route.path.toUtf8());
            QCOMPARE(response.status(), 400);
            QCOMPARE(PluginStandIn::json(response),
                     (QVariantMap {{"error", "Could not parse JSON request"}}));
        }
        // Guards against a loop that tested nothing, and counts with the test routes switched on.
        // Adding or removing a POST route means changing this number, and the count of links on
        // the index page as well.
        QCOMPARE(postRoutes, 12);
        // The interactive routes were among those called, so this shows that a body that cannot be
        // parsed never gets as far as the editor.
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
        // Created while the switch is off, and the switch is turned on again before the request
        // goes out. The expected 404 therefore depends on the switch being read while the command
        // is set up, not at each request. Turning it on early keeps a failed check from affecting
        // other tests.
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
        // Takes the cluster by value, so `cited` stays as it was and both copies start from the
        // same citation. The link is added to the first item's uris, next to the one that
        // identifies the document.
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
        // The shared document makes it one item, and the links of both are joined. Losing either
        // link would cut off a reader who knows the document by that address.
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
        // The recording handler answers in the user's place with this value and notes each
        // question in manualEdits, so no box is shown and the number of questions can be counted.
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
        // A kept edit is stored as manualFormatting with the document's text; a dropped one leaves
        // it empty, so that the next formatting run may replace the text.
        QCOMPARE(product.value("manualFormatting").toString(),
                 keep ? QStringLiteral("Kim's enzyme paper") : QString());

        // Text as formatted: no question.
        const HttpTestClient::Response unchanged = routes.post(
                "/citation/update/interactive",
                {{"citationCluster", cluster}, {"formattedText", "(Kim, 1999)"}});
        QCOMPARE(unchanged.status(), 200);
        // Still 1: the second request sent the same text that is recorded as formatted, so the
        // handler was not asked again.
        QCOMPARE(routes.run.handler->manualEdits.size(), 1);
    }

    // The question whether a hand edit stays waits for nobody: the request
    // that asked it waits, alone, for the user's answer; meanwhile the port
    // serves everyone else, a second question is refused at once, and the
    // question goes when its asker does.
    void aHandEditQuestionWaitsForNobody()
    {
        // Uses the handler that shows real boxes. The watch limits the damage of a failure: should
        // boxes wait inside one another, they are closed after the deadline and the test can end.
        Routes routes(QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler));
        RoutesTestBoxWatch watch(TestTime::scaled(10000));
        const QByteArray body = JsonUtils::formatJson(routes.handEdited(), false);
        PluginStandIn asker(routes.port());
        QVERIFY(asker.send("POST", "/citation/update/interactive", body));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);

        QCOMPARE(routes.call("GET", "/userAccount").status(), 200);
        const HttpTestClient::Response second
                = routes.call("POST", "/citation/update/interactive", body);
        QCOMPARE(second.status(), 503);
        QCOMPARE(PluginStandIn::json(second), (QVariantMap {{"error", "Corvanta is busy"}}));
        QCOMPARE(RoutesTestBoxWatch::shown().size(), 1);
        QVERIFY(!asker.answer(200).complete);

        QMessageBox *box = RoutesTestBoxWatch::shown().first();
        box->grab().save(QStringLiteral("/tmp/h294a-hand-edit-question.png"));
        // A modal box would block the program's other windows, among them the citation editor, for
        // as long as the question is up.
        QVERIFY(!box->isModal());
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        const HttpTestClient::Response answer = asker.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(routesTestManualFormatting(answer),
                 QStringLiteral("Kim's enzyme paper"));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 0);
        QCOMPARE(routes.command->asyncResponse(), nullptr);

        {
            PluginStandIn gone(routes.port());
            QVERIFY(gone.send("POST", "/citation/update/interactive", body));
            QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);
        }
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 0);
        QTRY_COMPARE(routes.command->asyncResponse(), nullptr);
        QCOMPARE(watch.most(), 1);
        // The place is free again: the next question is asked.
        PluginStandIn next(routes.port());
        QVERIFY(next.send("POST", "/citation/update/interactive", body));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);
        QTest::mouseClick(RoutesTestBoxWatch::shown().first()->button(QMessageBox::No),
                          Qt::LeftButton);
        QCOMPARE(next.answer().status(), 200);
    }

    // While a hand edit's question is up only its asker waits: the routes
    // that wait for the main window, a style dialog or the citation editor
    // are served meanwhile, and the question stays the only one.
    void aQuestionHoldsOnlyItsAsker_data()
    {
        QTest::addColumn<QString>("route");
        QTest::newRow("the style's presentation type") << "presentation type";
        QTest::newRow("choosing a style") << "choose a style";
        QTest::newRow("setting a style") << "set a style";
        QTest::newRow("editing a citation") << "edit";
        QTest::newRow("inserting a citation") << "insert";
    }

    void aQuestionHoldsOnlyItsAsker()
    {
        QFETCH(QString, route);
        Routes routes(QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler));
        RoutesTestBoxWatch watch(TestTime::scaled(20000));
        // Lets the fixture answer the signals meant for the main window with the IEEE style, so
        // the routes that wait for it complete without steps of their own here.
        routes.run.answerAsTheMainWindow(routesTestIeeeId);
        PluginStandIn asker(routes.port());
        QVERIFY(asker.send("POST", "/citation/update/interactive",
                           JsonUtils::formatJson(routes.handEdited())));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);

        PluginStandIn other(routes.port());
        // Stays empty for the two editor routes, whose replies are then checked by status alone.
        QVariantMap expected;
        if (route == "presentation type") {
            QVERIFY(other.send("GET", "/citationStyle/getCitationStylePresentationType"));
            expected = {
                    {"presentationType", int(CslStyles::instance()->selectedPresentationType())}};
        } else if (route == "choose a style") {
            QVERIFY(other.post("/citationStyle/choose/interactive",
                               {{"currentStyleUrl", routesTestApaId}}));
            // The answer is the style the main window gives, not the current one named in the
            // request, which shows that the route really went through that exchange.
            expected = {{"citationStyleUrl", routesTestIeeeId}};
        } else if (route == "set a style") {
            QVERIFY(other.post("/citationStyle/set", {{"styleId", routesTestApaId}}));
            expected = {{"citationStyleUrl", routesTestApaId}};
        } else {
            QVERIFY(route == "edit" ? other.post("/citation/edit/interactive",
                                                 routes.citationOf(routes.lee))
                                    : other.post("/citation/choose/interactive", {}));
            QTRY_VERIFY(routes.editor() && routes.editor()->isVisible());
            QTRY_COMPARE(QApplication::focusWidget(), routes.field());
            QTest::keyClick(routes.field(), Qt::Key_Escape);
        }
        const HttpTestClient::Response served = other.answer();
        QCOMPARE(served.status(), 200);
        if (!expected.isEmpty())
            QCOMPARE(PluginStandIn::json(served), expected);
        // The style and editor routes wait in one place and the question in another. This one is
        // free again here although the question is still up; questionResponse() is compared after
        // the click.
        QCOMPARE(routes.command->asyncResponse(), nullptr);

        // The question is still up, alone, and answers its asker.
        QCOMPARE(RoutesTestBoxWatch::shown().size(), 1);
        QVERIFY(!asker.answer(100).complete);
        QTest::mouseClick(RoutesTestBoxWatch::shown().first()->button(QMessageBox::Yes),
                          Qt::LeftButton);
        const HttpTestClient::Response answer = asker.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(routesTestManualFormatting(answer),
                 QStringLiteral("Kim's enzyme paper"));
        QCOMPARE(routes.command->questionResponse(), nullptr);
        QCOMPARE(watch.most(), 1);
    }

    // A hand edit's question needs no other interaction to end first: it is
    // asked while the citation editor is up, and each answers its own.
    void aHandEditIsAskedWhileTheEditorIsOpen()
    {
        Routes routes(QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler));
        // Takes the place for waiting requests first; the question that follows has to be asked
        // all the same, which is the reverse of the order in aQuestionHoldsOnlyItsAsker().
        PluginStandIn inserter(routes.port());
        QVERIFY(inserter.post("/citation/choose/interactive", {}));
        QTRY_VERIFY(routes.editor() && routes.editor()->isVisible());
        PluginStandIn asker(routes.port());
        QVERIFY(asker.send("POST", "/citation/update/interactive",
                           JsonUtils::formatJson(routes.handEdited())));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);
        QTest::mouseClick(RoutesTestBoxWatch::shown().first()->button(QMessageBox::No),
                          Qt::LeftButton);
        const HttpTestClient::Response answer = asker.answer();
        QCOMPARE(answer.status(), 200);
        QVERIFY(routesTestManualFormatting(answer)
                        .isEmpty());
        // The floating editor may have gone as the box took the focus: it
        // answers as cancelled then.
        if (routes.editor()->isVisible())
            routes.run.server->cancelCitationEditor();
        QCOMPARE(inserter.answer().status(), 200);
        QCOMPARE(routes.command->asyncResponse(), nullptr);
    }

    // A hand edit as long as a request may carry is asked about without
    // holding the window: the box shows its start, the answer keeps it all.
    void aLongHandEditIsShownOnlyAsFarAsItCanBeSeen()
    {
        Routes routes(QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler));
        QVariantMap body = routes.handEdited();
        const QString edit(CitationHttpCommand::MaxTextLength, QLatin1Char('k'));
        body.insert("formattedText", edit);
        PluginStandIn asker(routes.port());
        // Started before the request is sent, so it covers the reading of the long text as well as
        // the building of the box.
        RoutesTestStallWatch stalls;
        QVERIFY(asker.send("POST", "/citation/update/interactive", JsonUtils::formatJson(body)));
        QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 1);
        // Lets the box be laid out and painted, so that this work is part of the longest gap read
        // next.
        QTest::qWait(100);
        const qint64 longest = stalls.longest();
        QMessageBox *box = RoutesTestBoxWatch::shown().first();
        // The box has to show at least the first 900 characters, and its whole text has to stay
        // under 3000. The reply below, in contrast, must return the edit in full.
        QVERIFY(box->informativeText().contains(edit.left(900)));
        QVERIFY2(box->informativeText().size() < 3000,
                 QByteArray::number(box->informativeText().size()).constData());
        QVERIFY2(longest < TestTime::scaled(500), QByteArray::number(longest).constData());
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        const HttpTestClient::Response answer = asker.answer();
        QCOMPARE(answer.status(), 200);
        QCOMPARE(routesTestManualFormatting(answer),
                 edit);
    }

    // Hand-edited updates and merges of fields in another CSL schema, sent
    // without pause from one local process or from 64: at most one box is
    // on screen at a time, the bridge's and the extension's calls are
    // served while they run and at once after, and no question is left.
    void aFloodOfQuestionsLeavesThePortServed_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("connections");
        // The rows spread the load in two ways: one process with 64 connections, and 64 processes
        // with two each, which makes 128 connections in all.
        QTest::newRow("hand-edited updates, 1 process") << false << 1 << 64;
        QTest::newRow("hand-edited updates, 64 processes") << false << 64 << 2;
        QTest::newRow("merges of another schema, 1 process") << true << 1 << 64;
        QTest::newRow("merges of another schema, 64 processes") << true << 64 << 2;
    }

    void aFloodOfQuestionsLeavesThePortServed()
    {
        QFETCH(bool, merge);
        QFETCH(int, processes);
        QFETCH(int, connections);
        Routes routes(QSharedPointer<FormattingErrorHandler>(new MessageBoxErrorHandler));
        // The program's own warning, not the tests' silence.
        CitationCluster::setSchemaWarningPrompt({});
        const int floodSeconds = 10;
        // Ends two seconds after the flood. If boxes were to pile up in loops of their own, the
        // watch closes them then, and the test fails on its counts instead of hanging.
        RoutesTestBoxWatch watch(TestTime::scaled(floodSeconds * 1000 + 2000));
        const QVariantMap body = merge
                ? QVariantMap {{"citationClusters",
                                QVariantList {QVariantMap {
                                        {"fieldCode", routes.fieldCodeOfAnotherSchema()}}}}}
                : routes.handEdited();
        const QByteArray request = HttpTestClient::request(
                "POST", merge ? "/citations/merge" : "/citation/update/interactive",
                routes.port(), "Content-Type: application/json\r\n",
                JsonUtils::formatJson(body, false));
        const sockaddr_in address = ForkedPeer::loopback(routes.port());
        std::vector<std::unique_ptr<RoutesTestFlood>> floods;
        // All floods are made before the first fork, and each is held by a pointer, so its address
        // stays the same while the vector grows. The lambda below keeps that address and not the
        // loop's reference.
        for (int i = 0; i < processes; ++i)
            floods.emplace_back(new RoutesTestFlood(size_t(connections)));
        std::vector<std::unique_ptr<ForkedPeer>> peers;
        for (const std::unique_ptr<RoutesTestFlood> &flood : floods) {
            RoutesTestFlood *own = flood.get();
            peers.emplace_back(new ForkedPeer([&address, own, &request] {
                PeerFlood::requests(address, own->flooding, own->polled, own->kept, request, 0,
                                    floodSeconds);
            }));
            QVERIFY(peers.back()->isRunning());
        }
        // Waits until the flood has had its effect before the other clients are tried; otherwise
        // they might be served before the first question came up.
        QTRY_VERIFY(RoutesTestBoxWatch::shown().size() >= 1);
        QTest::qWait(300);

        int served = 0;
        for (int attempt = 0; attempt < 5; ++attempt)
            served += routesTestClientsServed(routes.port()) ? 1 : 0;
        // Read while the flooding is still going on, so that the number belongs to that time and
        // not to what happens as the connections close.
        const int mostWhileFlooding = watch.most();
        peers.clear();
        const bool servedAfter = routesTestClientsServed(routes.port());
        // A question goes with its asker; the warning, which asks nothing,
        // stays until it is read.
        if (!merge)
            QTRY_COMPARE(RoutesTestBoxWatch::shown().size(), 0);
        const int left = RoutesTestBoxWatch::shown().size();
        RoutesTestBoxWatch::closeAll();
        // The silent prompt is put back and the boxes are closed before the final checks, since a
        // failed check leaves the function and would carry both over into later tests.
        CitationCluster::setSchemaWarningPrompt([](const QString &) { });
        QCOMPARE(served, 5);
        QVERIFY(servedAfter);
        QVERIFY2(mostWhileFlooding <= 1, QByteArray::number(mostWhileFlooding).constData());
        QVERIFY(left <= 1);
    }

    // A merge is the window thread's work: a request carries a bounded
    // number of fields and citations, and is refused past it with a clear
    // error, without holding the window.
    void mergesAreBounded_data()
    {
        QTest::addColumn<int>("fields");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("error");
        // The message names the number sent as well as the limit, because counting the fields is
        // possible before any of them is read.
        QTest::newRow("one field too many")
                << CitationHttpCommand::MaxMergedClusters + 1 << 1
                << QStringLiteral("Too many citations to merge: %1 citation fields, at most %2")
                           .arg(CitationHttpCommand::MaxMergedClusters + 1)
                           .arg(CitationHttpCommand::MaxMergedClusters);
        // Six fields with a fifth of the limit each come to about 1.2 times the limit. No single
        // field exceeds it, so the request is refused only if the citations are added up over the
        // fields.
        QTest::newRow("one citation too many")
                << 6 << CitationHttpCommand::MaxMergedCitations / 5
                << QStringLiteral("Too many citations to merge: more than %1 citations")
                           .arg(CitationHttpCommand::MaxMergedCitations);
    }

    void mergesAreBounded()
    {
        QFETCH(int, fields);
        QFETCH(int, items);
        QFETCH(QString, error);
        Routes routes;
        const QByteArray body = Routes::mergeBody(fields, items);
        RoutesTestStallWatch stalls;
        const HttpTestClient::Response merged = routes.call("POST", "/citations/merge", body);
        // Read directly after the answer, so the checks that follow do not add to the gap.
        const qint64 longest = stalls.longest();
        QCOMPARE(merged.status(), 413);
        QCOMPARE(PluginStandIn::json(merged), (QVariantMap {{"error", error}}));
        QVERIFY2(longest < TestTime::scaled(100), QByteArray::number(longest).constData());
    }

    // Every route counts what its body holds before reading it, and says
    // at the bound what it refused; a body just within is read as before.
    void routesCountWhatTheyReadBeforeReadingIt_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("within");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("past");
        QTest::addColumn<QString>("refusal");
        // Each row pairs a body exactly at a limit with one a single step past it. The status for
        // the first is what the route gives such a body anyway: 400 for a document without a
        // style, 404 for an unknown style, 200 otherwise.
        const int citations = CitationHttpCommand::MaxClusterCitations;
        const QString tooMany = QStringLiteral("more than %1 citations in one citation field");
        QTest::newRow("citations of one field")
                << QByteArray("/citation/undoManualFormat") << routesTestInlineField(citations)
                << 200 << routesTestInlineField(citations + 1) << tooMany.arg(citations);
        QTest::newRow("citations of a field code")
                << QByteArray("/citation/update/interactive") << routesTestFieldCodeBody(citations)
                << 200 << routesTestFieldCodeBody(citations + 1) << tooMany.arg(citations);
        QTest::newRow("citations of an older field code")
                << QByteArray("/citation/undoManualFormat")
                << routesTestUuidFieldCodeBody(citations) << 200
                << routesTestUuidFieldCodeBody(citations + 1) << tooMany.arg(citations);
        // A field in a merge has a limit of its own, so one field may carry as many citations as
        // the whole merge.
        const int merged = CitationHttpCommand::MaxMergedCitations;
        QTest::newRow("citations of one merged field")
                << QByteArray("/citations/merge") << routesTestMergeOfOneField(merged) << 200
                << routesTestMergeOfOneField(merged + 1) << tooMany.arg(merged);
        const QByteArray format("/formattedCitationsAndBibliography/interactive");
        const int fields = CitationHttpCommand::MaxDocumentClusters;
        QTest::newRow("fields of a document")
                << format << routesTestDocument(fields, 0) << 400
                << routesTestDocument(fields + 1, 0)
                << QStringLiteral("more than %1 citation fields").arg(fields);
        const int cited = CitationHttpCommand::MaxDocumentCitations;
        // Full fields are used to reach the total, so the limit per field is met but not passed,
        // and one more full field goes past the limit for the document.
        QTest::newRow("citations of a document")
                << format << routesTestDocument(cited / citations, citations) << 400
                << routesTestDocument(cited / citations + 1, citations)
                << QStringLiteral("more than %1 citations").arg(cited);
        const int text = CitationHttpCommand::MaxTextLength;
        const auto shown = [](int length) {
            return JsonUtils::formatJson(
                    QVariantMap {{"formattedText", QString(length, QLatin1Char('x'))},
                                 {"fieldCode", routesTestFieldCode(1)}});
        };
        QTest::newRow("characters of a text")
                << QByteArray("/citation/undoManualFormat") << shown(text) << 200 << shown(text + 1)
                << QStringLiteral("a text of more than %1 characters").arg(text);
        const int code = CitationHttpCommand::MaxFieldCodeLength;
        const auto padded = [](int length) {
            QString fieldCode = routesTestFieldCode(1);
            // Puts blanks in front of the last brace, where JSON allows them, so the code has
            // exactly the wanted length and still parses. A length of 100 adds 51 blanks to the 49
            // characters; a length below 49 would not work.
            fieldCode.insert(fieldCode.size() - 1, QString(length - fieldCode.size(), ' '));
            return JsonUtils::formatJson(QVariantMap {{"fieldCode", fieldCode}});
        };
        QTest::newRow("characters of a field code")
                << QByteArray("/citation/undoManualFormat") << padded(code) << 200
                << padded(code + 1)
                << QStringLiteral("more than %1 characters in one field code").arg(code);
        const QByteArray set("\"wordProcessor\":\"Writer\",\"version\":\"7\",");
        QTest::newRow("nesting of a plain route")
                << QByteArray("/wordProcessor/set") << routesTestNested(set, 32) << 200
                << routesTestNested(set, 33) << QStringLiteral("nested more than 32 deep");
        QTest::newRow("values of a plain route")
                << QByteArray("/citationStyle/getNameFromUrl") << routesTestValues(10000) << 404
                << routesTestValues(10001) << QStringLiteral("more than 10000 values");
        QTest::newRow("the root command's route")
                << QByteArray("/open") << routesTestNested({}, 32) << 200
                << routesTestNested({}, 33) << QStringLiteral("nested more than 32 deep");
    }

    void routesCountWhatTheyReadBeforeReadingIt()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, within);
        QFETCH(int, status);
        QFETCH(QByteArray, past);
        QFETCH(QString, refusal);
        Routes routes;
        // The body within the limit goes first: it shows that the route reads such a body at all,
        // so that the refusal of the next one is due to the one step more.
        QCOMPARE(routes.call("POST", path, within).status(), status);
        const HttpTestClient::Response refused = routes.call("POST", path, past);
        QCOMPARE(refused.status(), 413);
        QCOMPARE(PluginStandIn::json(refused),
                 (QVariantMap {{"error", "Request body too large: " + refusal}}));
    }

    // The bodies that held the window for seconds and grew the process by
    // gigabytes: refused at once, a call beside them served meanwhile, the
    // process grown by a few times the body at most.
    void floodBodiesAreRefusedAtOnce_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("refusal");
        const QString tooMany = QStringLiteral("more than %1 citations in one citation field");
        const QString inOneField = tooMany.arg(CitationHttpCommand::MaxClusterCitations);
        // 11 * 381264 + 39 = 4193943 bytes, just below the 4194304 of 4 MiB.
        const QByteArray fourMiB = routesTestInlineField(381264);
        QTest::newRow("undo, 4 MiB")
                << QByteArray("/citation/undoManualFormat") << fourMiB << inOneField;
        QTest::newRow("update, 4 MiB")
                << QByteArray("/citation/update/interactive") << fourMiB << inOneField;
        QTest::newRow("edit, 4 MiB")
                << QByteArray("/citation/edit/interactive") << fourMiB << inOneField;
        QTest::newRow("undo, in a field code of 4 MiB")
                << QByteArray("/citation/undoManualFormat") << routesTestFieldCodeBody(290000)
                << inOneField;
        QTest::newRow("merge of one field")
                << QByteArray("/citations/merge") << routesTestMergeOfOneField(381282)
                << tooMany.arg(CitationHttpCommand::MaxMergedCitations);
        // As many as the port takes in one body.
        const int most = int((QHttpConnection::MaxBodySize - 64) / 11);
        QTest::newRow("undo, 32 MiB") << QByteArray("/citation/undoManualFormat")
                                      << routesTestInlineField(most) << inOneField;
    }

    void floodBodiesAreRefusedAtOnce()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, refusal);
        // A larger body would be refused by the port itself, and the test would no longer show
        // anything about the route's own count.
        QVERIFY(body.size() <= QHttpConnection::MaxBodySize);
        Routes routes;
        const QByteArray request = HttpTestClient::request(
                "POST", path, routes.port(), "Content-Type: application/json\r\n", body);
        // Another process sends it, and tells how long after its last byte
        // the answer came, and the answer's head.
        int pipeEnds[2];
        QVERIFY(::pipe(pipeEnds) == 0);
        const sockaddr_in address = ForkedPeer::loopback(routes.port());
        RoutesTestPeak peak;
        // Called after the body, the request and the server exist, so their memory is part of the
        // base and the growth is what receiving and refusing the request adds.
        peak.start();
        RoutesTestStallWatch stalls;
        ForkedPeer sender([&] {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            char answer[512] = {};
            // Stays 0 if connecting or sending fails. The reported time is then the whole clock
            // value and the answer is empty, so the parent's checks fail rather than pass by
            // accident.
            qint64 sent = 0;
            ssize_t read = 0;
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0
                && PeerFlood::sendAll(socket, request)) {
                sent = ForkedPeer::nowMs();
                read = ::recv(socket, answer, sizeof answer - 1, 0);
            }
            // The report looks like `12 HTTP/1.1 413 ...`: the milliseconds, a blank, then what
            // was received. It is well under 4096 bytes, so the pipe takes it in one piece.
            const QByteArray report = QByteArray::number(ForkedPeer::nowMs() - sent) + ' '
                    + QByteArray(answer, int(qMax<ssize_t>(read, 0)));
            (void)!::write(pipeEnds[1], report.constData(), size_t(report.size()));
            ::close(pipeEnds[1]);
        });
        ::close(pipeEnds[1]);
        QVERIFY(sender.isRunning());
        QElapsedTimer beside;
        beside.start();
        // Made while the other process is sending its body, to measure how long an ordinary call
        // has to wait beside it.
        const HttpTestClient::Response account = routes.call("GET", "/userAccount");
        const qint64 besideMs = beside.elapsed();
        // Read in a loop that never sleeps, as the program's own does: a
        // test's wait sleeps between its passes, which would pace the body.
        ::fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
        QByteArray report;
        QEventLoop loop;
        QSocketNotifier readable(pipeEnds[0], QSocketNotifier::Read);
        connect(&readable, &QSocketNotifier::activated, &loop, [&] {
            char bytes[1024];
            // The read end does not block, so the loop stops as soon as the pipe is empty and
            // returns to the event loop, which the server needs to go on receiving.
            for (ssize_t got; (got = ::read(pipeEnds[0], bytes, sizeof bytes)) > 0;)
                report.append(bytes, int(got));
            // The blank line ends the answer's head. As the report is written in one piece, the
            // body that follows the head has arrived with it.
            if (report.contains("\r\n\r\n"))
                loop.quit();
        });
        // Ends the loop if no report comes. The report then stays empty and the checks below fail,
        // where the loop alone would wait for ever.
        QTimer::singleShot(TestTime::scaled(30000), &loop, &QEventLoop::quit);
        loop.exec();
        ::close(pipeEnds[0]);
        // Both measurements are taken before the report is taken apart and compared, so that this
        // work is not included.
        const qint64 longest = stalls.longest();
        // The limit below allows six times the request plus 64 MiB: 88 MiB for a request of 4 MiB,
        // and 256 MiB for one of 32 MiB.
        const qint64 growth = peak.growth();
        // The first blank separates the two parts: from `12 HTTP/1.1 413 ...` this takes 12, and
        // the next line takes the rest as the answer.
        const qint64 answerMs = report.left(report.indexOf(' ')).toLongLong();
        const QByteArray answer = report.mid(report.indexOf(' ') + 1);
        QCOMPARE(account.status(), 200);
        QVERIFY2(answer.startsWith("HTTP/1.1 413 "), answer.constData());
        QVERIFY2(answer.endsWith(JsonUtils::formatJson(
                         QVariantMap {{"error", "Request body too large: " + refusal}})),
                 answer.constData());
        QVERIFY2(answerMs < TestTime::scaled(100), QByteArray::number(answerMs).constData());
        QVERIFY2(besideMs < TestTime::scaled(2000), QByteArray::number(besideMs).constData());
        QVERIFY2(longest < TestTime::scaled(100), QByteArray::number(longest).constData());
        // The body as sent, as held by the connection and by the request.
        QVERIFY2(growth < 6 * request.size() + 64 * 1024 * 1024,
                 qPrintable(QStringLiteral("%1 MiB for a body of %2 MiB")
                                    .arg(growth >> 20)
                                    .arg(request.size() >> 20)));
    }

    // A body past what a merge may carry is refused before it is read.
    void aMergeBodyPastItsBoundIsNotRead()
    {
        Routes routes;
        // Some 9 MiB: far below what the port takes, twice what a merge does.
        const QByteArray body = Routes::mergeBody(2, 28000);
        // Makes sure the body really is past the limit, which depends on a constant of the command
        // that may be raised later.
        QVERIFY(body.size() > CitationHttpCommand::MaxMergeBodySize);
        RoutesTestStallWatch stalls;
        const HttpTestClient::Response refused = routes.call("POST", "/citations/merge", body);
        const qint64 longest = stalls.longest();
        QCOMPARE(refused.status(), 413);
        // The error gives sizes in bytes and not a number of citations, as the comparison takes
        // place before the body is parsed.
        QCOMPARE(PluginStandIn::json(refused),
                 (QVariantMap {{"error", QStringLiteral("Request body too large: %1 bytes, at most %2")
                                                 .arg(body.size())
                                                 .arg(CitationHttpCommand::MaxMergeBodySize)}}));
        QVERIFY2(longest < TestTime::scaled(100), QByteArray::number(longest).constData());
    }

    // The most a merge may carry is merged within moments of the window
    // thread, and merges of that size sent back to back on a few
    // connections by another process leave the other clients served, each
    // call within moments.
    void backToBackMergesStarveNoOne()
    {
        Routes routes;
        const int items = CitationHttpCommand::MaxMergedCitations;
        // The division drops any remainder, so MaxMergedCitations has to be a multiple of
        // MaxMergedClusters for the number of merged items to equal `items` below.
        const QByteArray body = Routes::mergeBody(CitationHttpCommand::MaxMergedClusters,
                                                  items / CitationHttpCommand::MaxMergedClusters);
        // What one merge takes, client and answer included, on this machine.
        qint64 oneMerge = 0;
        {
            RoutesTestStallWatch stalls;
            QElapsedTimer timer;
            timer.start();
            const HttpTestClient::Response merged = routes.call("POST", "/citations/merge", body);
            // Taken before the checks, because parsing the large reply would otherwise be added to
            // the time of one merge and widen the limit at the end.
            oneMerge = timer.elapsed();
            const qint64 longest = stalls.longest();
            QCOMPARE(merged.status(), 200);
            QCOMPARE(routesTestItems(PluginStandIn::json(merged)).size(), items);
            QVERIFY2(longest < TestTime::scaled(100), QByteArray::number(longest).constData());
        }
        // The same calls without the merges, on this machine as busy as it
        // is now: what the merges add is measured against it.
        qint64 alone = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            QVERIFY(routesTestClientsServed(routes.port()));
            // Keeps the slowest of five runs, to be compared with the slowest run under load. Each
            // includes the 300 ms pause between the two requests on the kept connection.
            alone = qMax(alone, timer.elapsed());
        }
        const QByteArray request = HttpTestClient::request(
                "POST", "/citations/merge", routes.port(), "Content-Type: application/json\r\n",
                body);
        const sockaddr_in address = ForkedPeer::loopback(routes.port());
        const int flooding = 4;
        RoutesTestFlood flood(flooding);
        ForkedPeer peer([&] {
            PeerFlood::requests(address, flood.flooding, flood.polled, flood.kept, request, 0, 20);
        });
        QVERIFY(peer.isRunning());
        // The measurement must not start before the flood has reached the server, or the first
        // attempts would be timed without any load.
        QTRY_VERIFY(routes.http.openRequestCount() > 0);
        int served = 0;
        qint64 slowest = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            QElapsedTimer timer;
            timer.start();
            served += routesTestClientsServed(routes.port()) ? 1 : 0;
            slowest = qMax(slowest, timer.elapsed());
        }
        QCOMPARE(served, 5);
        // Served in turn, each of the three calls waits at most for the
        // merge each flooding connection has under way, with room for a
        // busy machine; served after a connection's run of merges, a call
        // waits for twenty of them.
        const qint64 bound = alone + 3 * flooding * oneMerge * 3 / 2 + TestTime::scaled(300);
        QVERIFY2(slowest < bound,
                 qPrintable(QStringLiteral("%1 ms, %2 ms without the merges, one merge %3 ms")
                                    .arg(slowest)
                                    .arg(alone)
                                    .arg(oneMerge)));
    }
};

// The class is declared in a .cpp file, so the code moc generates for its slots and meta-object
// has to be included below.
CORVANTA_TEST_CLASS(CitationHttpCommandTest)
#include "tst_CitationHttpCommand.moc"
