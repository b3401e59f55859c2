/*
 * Points a PluginComServer at a scripted test server and checks whole formatting round trips. A
 * test scripts its replies for one route, queues citations with addCitation, calls
 * formatCitationsAndBibliography and then reads the results back by zero-based index. The scripted
 * replies are used in order, so they must be posted before the first formatting call. The request
 * bodies recorded by the server show what the bridge sent, including the style id it picked up
 * from an earlier reply. Server and bridge are rebuilt around each test, so queued citations,
 * results and style don't carry over.
 */
#include "common/TestRegistry.h"

#include <QRegularExpression>
#include <QtTest>

#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CitationFieldCode.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

// Used both to script replies and to look up the recorded requests, so the two can't drift apart.
const char formattingRoute[] = "/formattedCitationsAndBibliography/interactive";

// Builds one element of the reply's citationClusters list. The text serves as the item id as well
// as the formatted text, so clusters made from different texts also differ in their content.
QVariantMap formattingClusterReply(const QString &text, const QString &previous = QString(),
                                   const QString &plain = QString())
{
    QVariantMap cluster {{"citationItems", QVariantList {QVariantMap {{"id", text}}}}};
    // One non-empty text is enough to add the map with both keys, the other then being an empty
    // string. With neither, as in formattingClusterReply("(B)"), the key is left out altogether,
    // which readingResults relies on for its second cluster.
    if (!previous.isEmpty() || !plain.isEmpty())
        cluster.insert("corvanta",
                       QVariantMap {{"previouslyFormattedCitation", previous},
                                    {"plainTextFormattedCitation", plain}});
    return {{"citationCluster", cluster}, {"formattedText", text}};
}

} // namespace

// Formatting a document's citations in one request: what is sent, how the
// reply is checked, and how the results are read back.
class CitationFormattingTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the bridge, so that member destruction, which runs in reverse order, also
    // ends the bridge first.
    std::unique_ptr<BridgeTestServer> m_server;
    std::unique_ptr<PluginComServer> m_bridge;

    // Dereferences m_server, so it can be called only between init and cleanup.
    BridgeScriptedCommand *routes() const { return m_server->command(); }

    // The arguments reach the request as fieldCode, formattedText and footnoteIndex. The codes
    // count from 0 and the notes from 1, so a mix-up of index and note number would show.
    void addThreeCitations()
    {
        m_bridge->addCitation("code 0", "(A)", 1);
        m_bridge->addCitation("code 1", "(B)", 2);
        m_bridge->addCitation("code 2", "(C)", 3);
    }

private slots:
    void init()
    {
        // The server has to exist first, because the bridge is given its port below.
        m_server = std::make_unique<BridgeTestServer>();
        m_bridge = std::make_unique<PluginComServer>();
        m_bridge->setPort(QString::number(m_server->port()));
        // Expected back word for word as tempDirectory in the request body.
        m_bridge->setTempDirectory("/tmp/plugin-folder");
    }

    void cleanup()
    {
        // The bridge goes before the server it is pointed at.
        m_bridge.reset();
        m_server.reset();
    }

    // Zero citations is a valid request: zero sent and zero returned count as a match. The two
    // replies differ only in the bibliography, so the failure of the second call comes from that
    // missing key and not from the count.
    void noCitationsSendAnEmptyList()
    {
        routes()->post(formattingRoute,
                       {BridgeScriptedCommand::json(200,
                                                    {{"citationStyleUrl", "apa"},
                                                     {"citationClusters", QVariantList()},
                                                     {"bibliography", "/tmp/b.rtf"}}),
                        BridgeScriptedCommand::json(200,
                                                    {{"citationStyleUrl", "apa"},
                                                     {"citationClusters", QVariantList()}})});
        QVERIFY(m_bridge->formatCitationsAndBibliography());
        // The style is empty here because no reply has named one yet. Comparing the whole map
        // means that an extra or missing key fails too.
        QCOMPARE(routes()->receivedAt(formattingRoute).first().json(),
                 (QVariantMap {{"citationStyleUrl", ""},
                               {"citationClusters", QVariantList()},
                               {"tempDirectory", "/tmp/plugin-folder"}}));
        QCOMPARE(m_bridge->getCitationStyleId(), QStringLiteral("apa"));
        QCOMPARE(m_bridge->getFormattedBibliography(), QStringLiteral("/tmp/b.rtf"));

        // Must come before the call that logs. QtTest also fails the test if an announced message
        // never arrives, so this line checks the warning as well as silencing it.
        QTest::ignoreMessage(QtWarningMsg, "No formatted bibliography returned");
        QVERIFY(!m_bridge->formatCitationsAndBibliography());
    }

    // Three citations go out and two clusters come back. The call returns false, yet indexes 0 and
    // 1 and the bibliography can be read, while index 2 lies past the results and gives the
    // placeholder text.
    void countMismatchFailsButKeepsTheResults()
    {
        routes()->post(formattingRoute,
                       {BridgeScriptedCommand::json(
                               200,
                               {{"citationStyleUrl", "apa"},
                                {"citationClusters",
                                 QVariantList {formattingClusterReply("(A)", "p", "A"),
                                               formattingClusterReply("(B)")}},
                                {"bibliography", "bib"}})});
        addThreeCitations();
        QTest::ignoreMessage(QtWarningMsg,
                             "Citation count mismatch.  Submitted 3 citations but only received 2 "
                             "formatted citations.");
        QVERIFY(!m_bridge->formatCitationsAndBibliography());
        QCOMPARE(m_bridge->getFormattedCitation(0), QStringLiteral("(A)"));
        QCOMPARE(m_bridge->getFormattedCitation(1), QStringLiteral("(B)"));
        QCOMPARE(m_bridge->getFormattedCitation(2), QStringLiteral("no such citation"));
        QCOMPARE(m_bridge->getFormattedBibliography(), QStringLiteral("bib"));

        // The short reply has no bearing on what was sent: the request must still list all three
        // citations, in the order they were added.
        const QVariantList sent = routes()->receivedAt(formattingRoute)
                                          .first()
                                          .json()
                                          .value("citationClusters")
                                          .toList();
        QCOMPARE(sent.size(), 3);
        QCOMPARE(sent.at(2).toMap(),
                 (QVariantMap {
                         {"fieldCode", "code 2"}, {"formattedText", "(C)"}, {"footnoteIndex", 3}}));
    }

    // The index column holds what lastErrorCitationIndex should return: the citationIndex of the
    // error reply, or -1 when the reply has none.
    void failingCitationIsNamed_data()
    {
        QTest::addColumn<QVariantMap>("reply");
        QTest::addColumn<int>("index");

        QTest::newRow("index given")
                << QVariantMap {{"error", "Citation formatting failed: x"}, {"citationIndex", 2}}
                << 2;
        QTest::newRow("no index") << QVariantMap {{"error", "No citation style specified"}} << -1;
    }

    // Formats successfully first and only then gets the 400 reply, so that there are results which
    // the failure can be seen to clear.
    void failingCitationIsNamed()
    {
        QFETCH(QVariantMap, reply);
        QFETCH(int, index);

        routes()->post(formattingRoute,
                       {BridgeScriptedCommand::json(200,
                                                    {{"citationStyleUrl", "apa"},
                                                     {"citationClusters",
                                                      QVariantList {formattingClusterReply("(A)"),
                                                                    formattingClusterReply("(B)"),
                                                                    formattingClusterReply("(C)")}},
                                                     {"bibliography", "bib"}}),
                        BridgeScriptedCommand::json(400, reply)});
        addThreeCitations();
        QVERIFY(m_bridge->formatCitationsAndBibliography());
        // A success leaves the index at -1, so the 2 expected further down can only come from the
        // error reply.
        QCOMPARE(m_bridge->lastErrorCitationIndex(), -1);
        QVERIFY(!m_bridge->formatCitationsAndBibliography());
        QCOMPARE(m_bridge->lastErrorCitationIndex(), index);
        QCOMPARE(m_bridge->lastError(), reply.value("error").toString());
        // The earlier results are gone; the style of the last success stays.
        QCOMPARE(m_bridge->getFieldCode(0), QStringLiteral("invalid_index"));
        QCOMPARE(m_bridge->getCitationStyleId(), QStringLiteral("apa"));
    }

    // One scripted reply answers all three formatting calls here. It always holds two clusters,
    // which fits the two citations of the first two calls and gives a mismatch once the citations
    // have been reset.
    void readingResults()
    {
        const QVariantMap first = formattingClusterReply("(A 2020)", "(A 2019)", "A 2020");
        const QVariantMap second = formattingClusterReply("(B)");
        routes()->post(
                formattingRoute,
                {BridgeScriptedCommand::json(200,
                                             {{"citationStyleUrl", "chicago"},
                                              {"citationClusters", QVariantList {first, second}},
                                              {"bibliography", "bib"}})});
        m_bridge->addCitation("code 0", "(A)", 4);
        m_bridge->addCitation("code 1", "(B)", 5);
        QVERIFY(m_bridge->formatCitationsAndBibliography());
        // Sent twice without a reset: the same two citations, not four.
        QVERIFY(m_bridge->formatCitationsAndBibliography());
        const auto sent = routes()->receivedAt(formattingRoute);
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(1).json().value("citationClusters").toList().size(), 2);
        // The style id came with the first reply and is sent back in the next request.
        QCOMPARE(sent.at(1).json().value("citationStyleUrl").toString(), QStringLiteral("chicago"));

        // The expected code is computed from the same map the server replied with, so this checks
        // that the bridge passes the whole cluster on unchanged, not how a field code is spelled.
        QCOMPARE(m_bridge->getFieldCode(0), clusterToFieldCode(first));
        QCOMPARE(m_bridge->getFormattedCitation(0), QStringLiteral("(A 2020)"));
        QCOMPARE(m_bridge->getPreviouslyFormattedCitation(0), QStringLiteral("(A 2019)"));
        QCOMPARE(m_bridge->getPlainTextFormattedCitation(0), QStringLiteral("A 2020"));
        // A cluster without "corvanta": empty texts, the field code still formed.
        QCOMPARE(m_bridge->getPreviouslyFormattedCitation(1), QString());
        QCOMPARE(m_bridge->getPlainTextFormattedCitation(1), QString());
        QCOMPARE(m_bridge->getFieldCode(1), clusterToFieldCode(second));
        // The reply names no note index: the records carry 0, not the 4 and 5 sent.
        QCOMPARE(m_bridge->formattedCitations().size(), 2);
        QCOMPARE(m_bridge->formattedCitations().at(0).noteIndex, 0);
        QCOMPARE(m_bridge->formattedCitations().at(1).noteIndex, 0);

        // With two results the valid indexes are 0 and 1, so -1 and 2 lie just outside.
        // getFieldCode answers with a different text from the three getters for formatted text.
        QCOMPARE(m_bridge->getFieldCode(-1), QStringLiteral("invalid_index"));
        QCOMPARE(m_bridge->getFieldCode(2), QStringLiteral("invalid_index"));
        QCOMPARE(m_bridge->getFormattedCitation(5), QStringLiteral("no such citation"));
        QCOMPARE(m_bridge->getPlainTextFormattedCitation(-1), QStringLiteral("no such citation"));
        QCOMPARE(m_bridge->getPreviouslyFormattedCitation(2), QStringLiteral("no such citation"));

        m_bridge->resetCitations();
        // The pattern matches part of the message, so the numbers in it are not checked here.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Citation count mismatch"));
        QVERIFY(!m_bridge->formatCitationsAndBibliography());
        // Index 2 is the third request, the one sent after the reset. Its empty list shows that
        // the queued citations were dropped.
        QCOMPARE(routes()->receivedAt(formattingRoute)
                         .at(2)
                         .json()
                         .value("citationClusters")
                         .toList(),
                 QVariantList());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its generated moc code has to be included
// at the end of that same file.
CORVANTA_TEST_CLASS(CitationFormattingTest)

#include "tst_CitationFormatting.moc"
