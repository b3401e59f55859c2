/*
 * Runs the bridge program as a process of its own against a scripted HTTP server that plays the
 * main program. init() starts the server, stores its port in the settings the program reads and
 * registers stock answers, which a test overrides by registering the path again. runCommand()
 * passes the command, the exchange folder and the arguments, and the tests compare the exit code,
 * the printed byte count, the results file and the marker. The port and the last error outlive a
 * run, so some tests start the program several times. One test calls the command handler directly,
 * without a process.
 */
#include "common/TestRegistry.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

#include "common/TestHttpServer.h"
#include "wordPluginBridge/BridgeProgramRun.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CorvantaDorazerSettings.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

using Received = BridgeScriptedCommand::Received;
using Reply = BridgeScriptedCommand::Reply;

// The program is a separate process, so the value must be in the store before it starts: sync()
// writes it out.
void storeBridgePort(int port)
{
    corvantaDorazerSettings()->setValue(QStringLiteral("General/httpServerPort"), port);
    corvantaDorazerSettings()->sync();
}

// sync() also takes in what another process has written, so this gives the port the program stored
// and not a value this process still holds.
int storedBridgePort()
{
    corvantaDorazerSettings()->sync();
    return corvantaDorazerTcpPort();
}

// The main program's formatting answer: one cluster per citation sent, or
// a failure on the second citation for the style "fail".
Reply bridgeFormattingReply(const Received &request)
{
    const QVariantMap body = request.json();
    const QString style = body.value("citationStyleUrl").toString();
    if (style == QLatin1String("fail"))
        return BridgeScriptedCommand::json(
                400, {{"error", "Citation formatting failed: x"}, {"citationIndex", 1}});
    QVariantList clusters;
    for (const QVariant &sent : body.value("citationClusters").toList()) {
        const QVariantMap citation = sent.toMap();
        // The sent text marks where it lands: (A) comes back as F(A) for the new text, P(A) for
        // the previous one and T(A) for the plain one, so a mixed-up field or citation shows in
        // the results.
        const QString text = citation.value("formattedText").toString();
        clusters.append(QVariantMap {
                {"citationCluster",
                 QVariantMap {{"citationItems", QVariantList {QVariantMap {{"id", 1}}}},
                              {"corvanta",
                               QVariantMap {{"previouslyFormattedCitation", "P" + text},
                                            {"plainTextFormattedCitation", "T" + text}}}}},
                {"formattedText", "F" + text}});
    }
    return BridgeScriptedCommand::json(200,
                                       {{"citationStyleUrl", style},
                                        {"citationClusters", clusters},
                                        {"bibliography", "/tmp/bibliography.rtf"}});
}

} // namespace

// The bridge program as the Word plug-in runs it: its command line, its
// three outputs and their order, the dispatch of each command, and the port.
class BridgeProgramTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<BridgeTestServer> m_server;
    std::unique_ptr<QTemporaryDir> m_folder;

    // Ask for this anew in each test: init() makes a new server, and cleanup() ends the old one.
    BridgeScriptedCommand *routes() const { return m_server->command(); }
    QString folder() const { return m_folder->path(); }

    // The folder goes in twice, as the program's second argument and for the run helper itself.
    // Extra arguments follow the folder, and the first of them is the port.
    BridgeProgramRun runCommand(const QString &command, const QStringList &args,
                                const QStringList &extraArguments = QStringList())
    {
        return BridgeProgramRun::run(QStringList {command, folder()} + extraArguments, folder(),
                                     &args);
    }

private slots:
    void init()
    {
        m_server = std::make_unique<BridgeTestServer>();
        m_folder = std::make_unique<QTemporaryDir>();
        // With the port stored, the program reaches the test server without a port argument.
        storeBridgePort(m_server->port());
        routes()->get("/citationStyles/default",
                      {BridgeScriptedCommand::json(
                              200,
                              {{"citationStyles",
                                QVariantList {QVariantMap {{"url", "u1"}, {"title", "One"}},
                                              QVariantMap {{"url", "u2"}, {"title", "Two"}}}}})});
        routes()->respond(HttpCommand::Route::Post, "/citationStyle/set",
                          [](const Received &request) {
                              return BridgeScriptedCommand::json(
                                      200, {{"citationStyleUrl", request.json().value("styleId")}});
                          });
        routes()->respond(HttpCommand::Route::Post,
                          "/formattedCitationsAndBibliography/interactive", bridgeFormattingReply);
        routes()->post("/wordProcessor/set", {BridgeScriptedCommand::json(200, {})});
        routes()->get("/userUuid", {BridgeScriptedCommand::json(200, {{"uuid", "user-uuid"}})});
    }

    void cleanup()
    {
        m_server.reset();
        m_folder.reset();
    }

    void usageWithoutTwoArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("none") << QStringList();
        QTest::newRow("command only") << QStringList {"lastError"};
    }

    // Both rows are short of two arguments. The usage goes to standard error and the run ends with
    // 1 before any file is made, so a caller reading standard output gets nothing.
    void usageWithoutTwoArguments()
    {
        QFETCH(QStringList, arguments);
        const BridgeProgramRun run = BridgeProgramRun::run(arguments, folder());
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.standardError.startsWith("usage:  " + BridgeProgramRun::program().toUtf8()
                                              + "  corvantaCommand tempFolderPath"),
                 run.standardError.constData());
        QVERIFY(run.standardOutput.isEmpty());
        QCOMPARE(QDir(folder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The plug-in may read the line the moment it comes: the results and
    // the marker are complete by then.
    void outputsAreWrittenInOrder()
    {
        const BridgeProgramRun run = runCommand("getUserUuid", {});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.results, QStringList {"user-uuid"});
        // "user-uuid" has 9 characters at two bytes each, so the printed count, the marker and the
        // size of the results are all 18.
        QCOMPARE(run.standardOutput, QByteArray("18\n"));
        QCOMPARE(run.markerAtLine, QStringLiteral("18"));
        QCOMPARE(run.resultsSizeAtLine, 18);
        QCOMPARE(run.marker, QStringLiteral("18"));
        QVERIFY(!QFile::exists(CiteCommandHandler::resultsFilePath(folder()) + ".temp"));
    }

    void unwritableOutputs()
    {
        // A folder where the marker should go.
        QVERIFY(QDir().mkpath(CiteCommandHandler::resultReadyFilePath(folder()) + "/x"));
        // A marker that cannot be written changes neither the count nor the exit code, and the
        // results file is still complete.
        BridgeProgramRun run = runCommand("getUserUuid", {});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.standardOutput, QByteArray("18\n"));
        QCOMPARE(run.results, QStringList {"user-uuid"});

        QVERIFY(QFile::remove(CiteCommandHandler::resultsFilePath(folder())));
        QVERIFY(QDir().mkpath(CiteCommandHandler::resultsFilePath(folder()) + "/x"));
        run = runCommand("getUserUuid", {});
        QCOMPARE(run.exitCode, 0);
        // A failure to write the results is told by -1 in place of the byte count, with exit code
        // 0 all the same.
        QCOMPARE(run.standardOutput, QByteArray("-1\n"));
    }

    // A folder another account made or can write into may hold its files:
    // the bridge does nothing there, and a planted port is never stored.
    void foreignExchangeFoldersAreRefused_data()
    {
        QTest::addColumn<bool>("foreign");
        QTest::newRow("open to others") << false;
        QTest::newRow("another account's") << true;
    }

    void foreignExchangeFoldersAreRefused()
    {
        QFETCH(bool, foreign);
        const QByteArray native = QFile::encodeName(folder());
        QVERIFY(::chmod(native.constData(), 0777) == 0);
        if (foreign && ::chown(native.constData(), 65534, 65534) != 0)
            QSKIP("cannot give a folder to another account here (not root)");
        // setPort would put 4242 into the settings if it ran. The stored port must still be the
        // server's and neither output file may exist, so the folder has to be checked before the
        // command is carried out.
        const BridgeProgramRun run = runCommand("setPort", {"4242"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.standardError.contains("Refusing exchange folder"));
        QCOMPARE(storedBridgePort(), int(m_server->port()));
        QVERIFY(!QFile::exists(CiteCommandHandler::resultsFilePath(folder())));
        QVERIFY(!QFile::exists(CiteCommandHandler::resultReadyFilePath(folder())));
    }

    void dispatch_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QStringList>("extraArguments");
        QTest::addColumn<QStringList>("results");

        const QString fieldCodeOfA
                = QStringLiteral("ADDIN CSL_CITATION {\"citationItems\":[{\"id\":1}],\"corvanta\":"
                                 "{\"plainTextFormattedCitation\":\"T(A)\","
                                 "\"previouslyFormattedCitation\":\"P(A)\"}}");

        // Names are compared with their case: these two spellings of setPort match no command and
        // give no texts.
        QTest::newRow("SetPort") << "SetPort" << QStringList {"1"} << QStringList()
                                 << QStringList();
        QTest::newRow("setport") << "setport" << QStringList {"1"} << QStringList()
                                 << QStringList();
        QTest::newRow("empty answer") << "setWordProcessor" << QStringList {"Word", "16"}
                                      << QStringList() << QStringList();
        // PORT is a placeholder. Qt Test calls the data function before init() has made the
        // server, so dispatch() fills in the real port. What follows the port is ignored.
        QTest::newRow("arguments after the port")
                << "getUserUuid" << QStringList() << QStringList {"PORT", "junk", "more"}
                << QStringList {"user-uuid"};
        // The count comes first, then the url and title of each style: two styles give 1 + 2 * 2 =
        // 5 texts.
        QTest::newRow("recent styles") << "getRecentStyles" << QStringList() << QStringList()
                                       << QStringList {"2", "u1", "One", "u2", "Two"};
        QTest::newRow("has manual edit")
                << "hasManualEdit"
                << QStringList {"ADDIN CSL_CITATION {\"corvanta\":{\"manualFormatting\":\"\"}}"}
                << QStringList() << QStringList {"true"};
        QTest::newRow("format: style only")
                << "formatCitationsAndBibliography" << QStringList {"apa"} << QStringList()
                << QStringList {"true", "apa", "/tmp/bibliography.rtf"};
        // After the style, the arguments come in groups of field code, shown text and note index.
        // The last index may be left out and then counts as 0.
        QTest::newRow("format: citation without note index")
                << "formatCitationsAndBibliography" << QStringList {"apa", "code", "(A)"}
                << QStringList()
                << QStringList {"true", "apa", "/tmp/bibliography.rtf", fieldCodeOfA, "F(A)",
                                "P(A)", "T(A)"};
        // A field code with no text behind it is no citation: no cluster is sent for it, and the
        // answer is the same as for a style alone.
        QTest::newRow("format: field code alone")
                << "formatCitationsAndBibliography" << QStringList {"apa", "code"} << QStringList()
                << QStringList {"true", "apa", "/tmp/bibliography.rtf"};
        QTest::newRow("format: failure") << "formatCitationsAndBibliography"
                                         << QStringList {"fail", "c0", "(A)", "1", "c1", "(B)", "2"}
                                         << QStringList() << QStringList {"false", "1"};
    }

    void dispatch()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, args);
        QFETCH(QStringList, extraArguments);
        QFETCH(QStringList, results);

        extraArguments.replaceInStrings("PORT", QString::number(m_server->port()));
        const BridgeProgramRun run = runCommand(command, args, extraArguments);
        QCOMPARE(run.exitCode, 0);
        // An empty results file reads back as one empty text, so a command without results is
        // expected to give that, together with a byte count of 0.
        QCOMPARE(run.results, results.isEmpty() ? QStringList {""} : results);
        const int bytes = results.isEmpty() ? 0 : run.resultsBytes.size();
        QCOMPARE(run.standardOutput, QByteArray::number(bytes) + '\n');
        QCOMPARE(run.marker, QString::number(bytes));

        const auto sent = routes()->receivedAt("/formattedCitationsAndBibliography/interactive");
        if (command == QLatin1String("formatCitationsAndBibliography")) {
            QCOMPARE(sent.size(), 1);
            const QVariantMap body = sent.first().json();
            QCOMPARE(body.value("tempDirectory").toString(), folder());
            const QVariantList clusters = body.value("citationClusters").toList();
            // One is taken off for the style and one added for a last index left out, then comes
            // whole division by 3: 1 or 2 arguments give no cluster, 3 give one and 7 give two.
            QCOMPARE(clusters.size(), (args.size() - 1 + 1) / 3);
            if (!clusters.isEmpty())
                QCOMPARE(clusters.first().toMap().value("footnoteIndex").toInt(),
                         args.value(3).toInt());
        } else {
            QVERIFY(sent.isEmpty());
        }
    }

    void unknownCommandStillSetsTheFolder()
    {
        // Runs in this process, since the folder a command sets shows only in a later request of
        // the same PluginComServer. The name SetPort matches no command, and yet the folder given
        // with it is the tempDirectory sent next.
        PluginComServer server;
        server.setPort(QString::number(m_server->port()));
        CiteCommandHandler handler(&server);
        QCOMPARE(handler.handleCommandInternal("SetPort", "/plugin/folder", {"1"}), QStringList());
        QVERIFY(server.formatCitationsAndBibliography());
        QCOMPARE(routes()->receivedAt("/formattedCitationsAndBibliography/interactive")
                         .first()
                         .json()
                         .value("tempDirectory")
                         .toString(),
                 QStringLiteral("/plugin/folder"));
    }

    void noRecentStylesGiveZero()
    {
        routes()->get("/citationStyles/default",
                      {BridgeScriptedCommand::json(200, {{"citationStyles", QVariantList()}})});
        QCOMPARE(runCommand("getRecentStyles", {}).results, QStringList {"0"});
    }

    void twoCitationsGiveElevenTexts()
    {
        const BridgeProgramRun run = runCommand("formatCitationsAndBibliography",
                                                {"apa", "c0", "(A)", "0", "c1", "(B)", "2"});
        // Three leading texts, "true", the style and the bibliography, then four for each
        // citation: field code, new, previous and plain text. The first citation fills 3 to 6 and
        // the second 7 to 10, so mid(4, 3) and mid(8, 3) step over the field codes.
        QCOMPARE(run.results.size(), 3 + 4 * 2);
        QCOMPARE(run.results.mid(4, 3), (QStringList {"F(A)", "P(A)", "T(A)"}));
        QCOMPARE(run.results.mid(8, 3), (QStringList {"F(B)", "P(B)", "T(B)"}));
    }

    void portArgumentIsStoredAndUsed()
    {
        // The stored port leads nowhere, so an answer proves that the argument was used in this
        // very run. The last check shows that it was saved as well.
        storeBridgePort(TestHttpServer::closedPort());
        const BridgeProgramRun run
                = runCommand("getUserUuid", {}, {QString::number(m_server->port())});
        QCOMPARE(run.results, QStringList {"user-uuid"});
        QCOMPARE(storedBridgePort(), int(m_server->port()));
    }

    // Port 0 would send the main program to any free port, where no one
    // finds it again.
    void badPortIsRefused_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("not a number") << "abc";
        QTest::newRow("zero") << "0";
        QTest::newRow("too large") << "70000";
    }

    void badPortIsRefused()
    {
        QFETCH(QString, port);

        // The refused port does not stop the command: it is carried out over the stored port,
        // which stays as it was.
        BridgeProgramRun run = runCommand("getUserUuid", {}, {port});
        QCOMPARE(run.results, QStringList {"user-uuid"});
        QCOMPARE(storedBridgePort(), int(m_server->port()));

        // The refusal leaves no sign in the results of the first run, so lastError has to tell it.
        // Its text must name the value, such as 70000.
        run = runCommand("lastError", {}, {port});
        QCOMPARE(run.results.size(), 1);
        QVERIFY2(run.results.first().contains(port) && run.results.first().contains("port"),
                 qPrintable(run.results.first()));

        run = runCommand("setPort", {port});
        QCOMPARE(storedBridgePort(), int(m_server->port()));
    }

    void busyAnswerIsTheLastError()
    {
        routes()->post("/citation/choose/interactive",
                       {BridgeScriptedCommand::json(503, {{"error", "Corvanta is busy"}})});
        // A 503 gives one empty text and a count of 0, with the reason kept for lastError. Another
        // process asks for it, so the text must be stored outside the one that failed.
        BridgeProgramRun run = runCommand("getFieldCodeFromCitationEditor", {""});
        QCOMPARE(run.results, QStringList {""});
        QCOMPARE(run.standardOutput, QByteArray("0\n"));
        // The plug-in asks why in a run of its own; a success meanwhile
        // leaves the text.
        QCOMPARE(runCommand("getUserUuid", {}).results, QStringList {"user-uuid"});
        run = runCommand("lastError", {});
        QCOMPARE(run.results, QStringList {"Corvanta is busy"});
    }

    void fieldCodeFromTheEditorEndToEnd()
    {
        const QVariantMap cluster {{"citationItems", QVariantList {QVariantMap {{"id", "d1"}}}},
                                   {"properties", QVariantMap {{"noteIndex", 0}}}};
        routes()->post("/citation/choose/interactive",
                       {BridgeScriptedCommand::json(200, {{"citationCluster", cluster}})});
        const BridgeProgramRun run = runCommand("getFieldCodeFromCitationEditor", {});
        const QString fieldCode = "ADDIN CSL_CITATION "
                + QString::fromUtf8(JsonUtils::formatJson(QVariant(cluster)));
        QCOMPARE(run.results, QStringList {fieldCode});
        // UTF-16LE, no byte-order mark: two bytes per character.
        QCOMPARE(run.resultsBytes.size(), fieldCode.size() * 2);
        QCOMPARE(run.resultsBytes.left(4), QByteArray("A\0D\0", 4));
        QCOMPARE(run.standardOutput, QByteArray::number(fieldCode.size() * 2) + '\n');
        QCOMPARE(run.marker, QString::number(fieldCode.size() * 2));
        // Without arguments the citation is a new one, and the request carries an empty object
        // instead of a field code.
        QCOMPARE(routes()->receivedAt("/citation/choose/interactive").first().body,
                 QByteArray("{}"));
    }
};

CORVANTA_TEST_CLASS(BridgeProgramTest)

#include "tst_BridgeProgram.moc"
