/*
 * Calls the operations that the Word plug-in uses and compares two sides of each exchange: the
 * JSON sent to a route, and the value handed back. init opens a server and points a new bridge at
 * its port; a test then scripts replies for the routes, calls the bridge, and reads the recorded
 * requests. Replies of a route are used in order, so the order of calls inside a test matters.
 * What comes back on failure differs by operation: an empty string, the argument unchanged, the
 * stored value, or a message in place of the value.
 */
#include "common/TestRegistry.h"

#include <QRegularExpression>
#include <QtTest>

#include "common/TestHttpServer.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CitationFieldCode.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

using Reply = BridgeScriptedCommand::Reply;

// Builds the reply body for a citation. With one item for "a" it is
// {"citationCluster":{"citationItems":[{"uris":["a"]}]}}; the "corvanta" key is added beside
// citationItems when it has something to hold, so a reply without it stands for a citation with no
// manual formatting.
QVariantMap comServerClusterReply(const QVariantList &items, const QVariantMap &corvanta = {})
{
    QVariantMap cluster {{"citationItems", items}};
    if (!corvanta.isEmpty())
        cluster.insert("corvanta", corvanta);
    return {{"citationCluster", cluster}};
}

// A citation with one item and one address. The explicit QVariantMap and QVariantList keep the
// nested braces from being read as another type.
QVariantList comServerOneItem(const QString &uri)
{
    return {QVariantMap {{"uris", QVariantList {uri}}}};
}

} // namespace

// Each plug-in operation as the requests it sends and the answer it gives,
// against the real local server playing the main program's routes.
class PluginComServerTest : public QObject
{
    Q_OBJECT

private:
    // Declared before the bridge, so that members destroyed in reverse order also take the bridge
    // down first.
    std::unique_ptr<BridgeTestServer> m_server;
    std::unique_ptr<PluginComServer> m_bridge;

    // Valid between init and cleanup only, since m_server is null outside them.
    BridgeScriptedCommand *routes() const { return m_server->command(); }

private slots:
    // QtTest calls this before each test function and each data row, so scripted replies, recorded
    // requests and the last error do not carry over.
    void init()
    {
        m_server = std::make_unique<BridgeTestServer>();
        m_bridge = std::make_unique<PluginComServer>();
        m_bridge->setPort(QString::number(m_server->port()));
    }

    void cleanup()
    {
        // The bridge goes before the server it talks to.
        m_bridge.reset();
        m_server.reset();
    }

    void fieldCodes()
    {
        // An empty reply still yields the prefix, so an empty answer from an operation is a
        // decision of the operation, not of this conversion.
        QVERIFY(clusterToFieldCode(QVariantMap()).startsWith("ADDIN CSL_CITATION "));
        // Only the inner object is written: {"citationCluster":{"a":1}} becomes the prefix
        // followed by {"a":1}.
        QCOMPARE(clusterToFieldCode({{"citationCluster", QVariantMap {{"a", 1}}}}),
                 QStringLiteral("ADDIN CSL_CITATION {\"a\":1}"));
        QCOMPARE(m_bridge->pluginVersion(), QStringLiteral("1.4"));
        // A COM client looks a class up by its id, so the ids are pinned as literals. A change
        // here would cut off clients that know the old ones.
        QCOMPARE(m_bridge->classID(), QStringLiteral("3C70D620-5735-4E90-922E-50E66CC3FC65"));
        QCOMPARE(m_bridge->interfaceId(), QStringLiteral("C0C678E0-B9E9-49A3-95D0-4669A53FF31F"));
    }

    void readingFieldCodes_data()
    {
        QTest::addColumn<QString>("fieldCode");
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<bool>("manualEdit");

        QTest::newRow("no JSON") << "ADDIN CSL_CITATION" << QVariantMap() << false;
        // There is an opening brace but no closing one, so nothing can be parsed and the map stays
        // empty.
        QTest::newRow("only an opening brace") << "ADDIN CSL_CITATION {" << QVariantMap() << false;
        // The text is cut from the first opening to the last closing brace, which gives
        // {"a":{"b":1}}. Stopping at the first closing brace would drop the outer one and leave
        // broken JSON.
        QTest::newRow("first to last brace")
                << "junk {\"a\":{\"b\":1}} trailing" << QVariantMap {{"a", QVariantMap {{"b", 1}}}}
                << false;
        QTest::newRow("manual formatting")
                << "ADDIN CSL_CITATION {\"corvanta\":{\"manualFormatting\":\"(Smith)\"}}"
                << QVariantMap {{"corvanta", QVariantMap {{"manualFormatting", "(Smith)"}}}}
                << true;
        // The presence of the key counts, not its value: false and the empty text below both mean
        // a manual edit.
        QTest::newRow("manual formatting false")
                << "ADDIN CSL_CITATION {\"corvanta\":{\"manualFormatting\":false}}"
                << QVariantMap {{"corvanta", QVariantMap {{"manualFormatting", false}}}} << true;
        QTest::newRow("manual formatting empty")
                << "ADDIN CSL_CITATION {\"corvanta\":{\"manualFormatting\":\"\"}}"
                << QVariantMap {{"corvanta", QVariantMap {{"manualFormatting", ""}}}} << true;
        // The "corvanta" object alone is no sign of a manual edit; it has to contain
        // manualFormatting.
        QTest::newRow("other corvanta keys")
                << "ADDIN CSL_CITATION {\"corvanta\":{\"previouslyFormattedCitation\":\"x\"}}"
                << QVariantMap {{"corvanta", QVariantMap {{"previouslyFormattedCitation", "x"}}}}
                << false;
    }

    void readingFieldCodes()
    {
        QFETCH(QString, fieldCode);
        QFETCH(QVariantMap, json);
        QFETCH(bool, manualEdit);

        QCOMPARE(jsonFromFieldCode(fieldCode), json);
        QCOMPARE(m_bridge->hasManualEdit(fieldCode), manualEdit);
    }

    void citationEditor()
    {
        const QVariantMap picked = comServerClusterReply(comServerOneItem("corvanta://doc/1"));
        // Chosen when the field code passed in is empty. The first reply holds a citation, the
        // second an empty list as if the user picked nothing.
        routes()->post("/citation/choose/interactive",
                       {BridgeScriptedCommand::json(200, picked),
                        BridgeScriptedCommand::json(200, comServerClusterReply({}))});
        // Used when there is a field code to edit. The replies are an empty citation and then a
        // failure, in the order of the two calls below.
        routes()->post("/citation/edit/interactive",
                       {BridgeScriptedCommand::json(200, comServerClusterReply({})),
                        BridgeScriptedCommand::json(503, {{"error", "Corvanta is busy"}})});

        QCOMPARE(m_bridge->getFieldCodeFromCitationEditor(QString()), clusterToFieldCode(picked));
        // Without an existing code the body is an empty object, with no empty fieldCode entry in
        // it.
        QCOMPARE(routes()->receivedAt("/citation/choose/interactive").first().body,
                 QByteArray("{}"));
        // The editor closed without a citation: nothing new, the old code kept.
        QCOMPARE(m_bridge->getFieldCodeFromCitationEditor(QString()), QString());
        const QString existing = clusterToFieldCode(picked);
        // The reply is a 200 without items, and the code passed in comes back, so the document's
        // citation is not lost.
        QCOMPARE(m_bridge->getFieldCodeFromCitationEditor(existing), existing);
        QCOMPARE(routes()->receivedAt("/citation/edit/interactive").first().json(),
                 (QVariantMap {{"fieldCode", existing}}));
        // A failed request gives an empty string instead of the existing code. The caller can thus
        // tell it from an editor closed without a choice.
        QCOMPARE(m_bridge->getFieldCodeFromCitationEditor(existing), QString());
        QCOMPARE(m_bridge->lastError(), QStringLiteral("Corvanta is busy"));
    }

    void fieldCodeOperations()
    {
        // Two items from two addresses, so the merged code differs from the single-item replies
        // used further down.
        const QVariantMap merged
                = comServerClusterReply({QVariantMap {{"uris", QVariantList {"a"}}},
                                         QVariantMap {{"uris", QVariantList {"b"}}}});
        routes()->post("/citations/merge", {BridgeScriptedCommand::json(200, merged)});
        routes()->post(
                "/citation/undoManualFormat",
                {BridgeScriptedCommand::json(200, comServerClusterReply(comServerOneItem("a"))),
                 BridgeScriptedCommand::json(400, {{"error", "No citations"}})});
        routes()->post(
                "/citation/update/interactive",
                {BridgeScriptedCommand::json(200,
                                             comServerClusterReply(comServerOneItem("a"),
                                                                   {{"manualFormatting", "(A)"}})),
                 BridgeScriptedCommand::json(400,
                                             {{"error", "No citations specified to update"}})});
        routes()->post("/testMethods/citationCluster/getFromUuid",
                       {BridgeScriptedCommand::json(
                               404, {{"error", "Document with UUID u doesn't exist"}})});

        // The codes travel as plain text, one object for each, in the given order. "code b" holds
        // no JSON and is still sent, so the bridge leaves judging them to the server.
        QCOMPARE(m_bridge->mergeFields({"ADDIN CSL_CITATION {\"x\":1}", "code b"}),
                 clusterToFieldCode(merged));
        // An empty list is sent as well, and the route's one scripted reply answers this second
        // request too.
        QCOMPARE(m_bridge->mergeFields({}), clusterToFieldCode(merged));
        const auto merges = routes()->receivedAt("/citations/merge");
        QCOMPARE(merges.at(0).json(),
                 (QVariantMap {
                         {"citationClusters",
                          QVariantList {QVariantMap {{"fieldCode", "ADDIN CSL_CITATION {\"x\":1}"}},
                                        QVariantMap {{"fieldCode", "code b"}}}}}));
        QCOMPARE(merges.at(1).json(), (QVariantMap {{"citationClusters", QVariantList()}}));

        const QString edited = "ADDIN CSL_CITATION {\"corvanta\":{\"manualFormatting\":\"(A)\"}}";
        QCOMPARE(m_bridge->undoManualFormat(edited),
                 clusterToFieldCode(comServerClusterReply(comServerOneItem("a"))));
        // The second reply is a 400, and the edited code comes back as it was passed in.
        QCOMPARE(m_bridge->undoManualFormat(edited), edited);

        // The reply decides the new code. It carries manualFormatting "(A)", which is why
        // hasManualEdit is true for the result although "code" itself held no JSON.
        const QString checked
                = m_bridge->checkManualFormatAndGetFieldCode("code", "(A, hand-made)");
        QVERIFY(m_bridge->hasManualEdit(checked));
        QCOMPARE(routes()->receivedAt("/citation/update/interactive").first().json(),
                 (QVariantMap {{"fieldCode", "code"}, {"formattedText", "(A, hand-made)"}}));
        // When the update is refused the field keeps its code, here "code".
        QCOMPARE(m_bridge->checkManualFormatAndGetFieldCode("code", "x"), QStringLiteral("code"));

        // There is no earlier code to fall back on here, so a failure gives an empty string.
        QCOMPARE(m_bridge->getFieldCodeFromUuid("u"), QString());
        QCOMPARE(routes()->receivedAt("/testMethods/citationCluster/getFromUuid").first().json(),
                 (QVariantMap {{"documentUuid", "u"}}));
        // Two requests failed before this one with other texts; the last error holds the latest.
        QCOMPARE(m_bridge->lastError(), QStringLiteral("Document with UUID u doesn't exist"));
    }

    void accountAndStyleValues_data()
    {
        // A row names the route, the method to call on the bridge, the scripted reply and the
        // expected string.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<QString>("answer");

        QTest::newRow("uuid") << "/userUuid"
                              << "getUserUuid"
                              << BridgeScriptedCommand::json(200, {{"uuid", "u-1"}}) << "u-1";
        // A failure comes back as the value itself: the status and the server's error text are put
        // into a sentence. A caller cannot tell it from a real value by type, only by its text.
        QTest::newRow("uuid failing")
                << "/userUuid"
                << "getUserUuid"
                << BridgeScriptedCommand::json(503, {{"error", "Corvanta is busy"}})
                << "Unable to retrieve uuid - error: 503. Server error 'Corvanta is busy'";
        QTest::newRow("account") << "/userAccount"
                                 << "getUserAccount"
                                 << BridgeScriptedCommand::json(200, {{"account", "key"}}) << "key";
        QTest::newRow("account failing")
                << "/userAccount"
                << "getUserAccount"
                << BridgeScriptedCommand::json(401, {{"error", "Not signed in"}})
                << "Unable to retrieve account - error: 401. Server error 'Not signed in'";
        QTest::newRow("style id") << "/citationStyle/selected"
                                  << "getDorazerCitationStyleId"
                                  << BridgeScriptedCommand::json(200, {{"citationStyleId", "apa"}})
                                  << "apa";
        // The body is plain text, so "oops" itself takes the place of the error inside the
        // sentence.
        QTest::newRow("style id failing")
                << "/citationStyle/selected"
                << "getDorazerCitationStyleId" << Reply {500, "oops", "text/plain", false}
                << "Can't get selected citation style id - error: 500. Server error 'oops'";
    }

    void accountAndStyleValues()
    {
        QFETCH(QString, path);
        QFETCH(QString, operation);
        QFETCH(Reply, reply);
        QFETCH(QString, answer);

        routes()->get(path, {reply});
        QString result;
        // The method is found by its name, so it has to be known to Qt's meta-object. The direct
        // connection runs it before the call returns, which fills result and keeps the temporary
        // name alive long enough.
        QVERIFY(QMetaObject::invokeMethod(m_bridge.get(), operation.toLatin1().constData(),
                                          Qt::DirectConnection, Q_RETURN_ARG(QString, result)));
        QCOMPARE(result, answer);
    }

    void absentMainProgramAnswersWithTheTemplates()
    {
        // Points the bridge away from the server that init opened, to a port where nothing
        // listens.
        m_bridge->setPort(QString::number(TestHttpServer::closedPort()));
        // No reply means status 0, and the network error takes the place of the server's text.
        QCOMPARE(m_bridge->getUserUuid(),
                 QStringLiteral(
                         "Unable to retrieve uuid - error: 0. Server error 'Connection refused'"));
        QCOMPARE(m_bridge->getUserAccount(),
                 QStringLiteral("Unable to retrieve account - error: 0. Server error 'Connection "
                                "refused'"));
        QCOMPARE(m_bridge->getDorazerCitationStyleId(),
                 QStringLiteral("Can't get selected citation style id - error: 0. Server error "
                                "'Connection refused'"));
        // Without a server the editor gives an empty string, undoing keeps the code, and the
        // presentation type is 0.
        QCOMPARE(m_bridge->getFieldCodeFromCitationEditor(QString()), QString());
        QCOMPARE(m_bridge->undoManualFormat("code"), QStringLiteral("code"));
        QCOMPARE(m_bridge->getCitationStylePresentationType(), 0);
    }

    void citationStyles()
    {
        // The three replies match the three setCitationStyle calls below: accepted, refused, and
        // accepted without an address.
        routes()->post(
                "/citationStyle/set",
                {BridgeScriptedCommand::json(200, {{"citationStyleUrl", "http://s/apa"}}),
                 BridgeScriptedCommand::json(404, {{"error", "Citation style not available"}}),
                 BridgeScriptedCommand::json(200, {})});
        QCOMPARE(m_bridge->setCitationStyle("http://s/apa"), QStringLiteral("http://s/apa"));
        QCOMPARE(routes()->receivedAt("/citationStyle/set").first().json(),
                 (QVariantMap {{"styleId", "http://s/apa"}}));
        // Another status keeps the style; 200 without one empties it.
        QCOMPARE(m_bridge->setCitationStyle("http://s/missing"), QStringLiteral("http://s/apa"));
        QCOMPARE(m_bridge->getCitationStyleId(), QStringLiteral("http://s/apa"));
        QCOMPARE(m_bridge->setCitationStyle("http://s/other"), QString());
        QCOMPARE(m_bridge->getCitationStyleId(), QString());

        routes()->post("/citationStyle/choose/interactive",
                       {BridgeScriptedCommand::json(200, {{"citationStyleUrl", "http://s/chosen"}}),
                        BridgeScriptedCommand::json(503, {{"error", "Corvanta is busy"}})});
        QCOMPARE(m_bridge->getCitationStyleFromDialog("http://s/apa"),
                 QStringLiteral("http://s/chosen"));
        QCOMPARE(routes()->receivedAt("/citationStyle/choose/interactive").first().json(),
                 (QVariantMap {{"currentStyleUrl", "http://s/apa"}}));
        // Unlike setCitationStyle, the dialog answers a failure with an empty string and not with
        // the style it was given.
        QCOMPARE(m_bridge->getCitationStyleFromDialog("http://s/apa"), QString());

        routes()->get("/citationStyle/getCitationStylePresentationType",
                      {BridgeScriptedCommand::json(200, {{"presentationType", 2}})});
        QCOMPARE(m_bridge->getCitationStylePresentationType(), 2);
    }

    void recentStyles()
    {
        routes()->get("/citationStyles/default",
                      {BridgeScriptedCommand::json(
                               200,
                               {{"citationStyles",
                                 QVariantList {QVariantMap {{"url", "u1"}, {"title", "One"}},
                                               QVariantMap {{"url", "u2"}},
                                               QVariantMap {{"title", "Three"}}}}}),
                       BridgeScriptedCommand::json(500, {{"error", "x"}})});
        // Old entries in both lists show whether the call replaces the content or appends to it.
        QStringList ids {"stale"};
        QStringList names {"stale"};
        // The count includes the incomplete entries. A missing url or title becomes an empty
        // string, so ids and names keep the same length and one index fits both.
        QCOMPARE(m_bridge->getRecentStyles(ids, names), 3);
        QCOMPARE(ids, (QStringList {"u1", "u2", ""}));
        QCOMPARE(names, (QStringList {"One", "", "Three"}));
        // A failed request gives 0 and also empties the lists, so the caller does not go on
        // showing the previous styles.
        QCOMPARE(m_bridge->getRecentStyles(ids, names), 0);
        QVERIFY(ids.isEmpty() && names.isEmpty());
    }

    void requestsWhoseAnswerIsIgnored()
    {
        // The refusal has no effect to check, since setWordProcessor gives nothing back. What
        // matters is that the request was sent with the right body.
        routes()->post("/wordProcessor/set", {BridgeScriptedCommand::json(400, {{"error", "x"}})});
        routes()->post("/allowSetFocus", {BridgeScriptedCommand::json(200, {{"success", true}})});
        m_bridge->setWordProcessor("Word", "16.0");
        QVERIFY(QMetaObject::invokeMethod(m_bridge.get(), "allowSetFocus", Qt::DirectConnection,
                                          Q_ARG(int, 321)));
        QCOMPARE(routes()->receivedAt("/wordProcessor/set").first().json(),
                 (QVariantMap {{"wordProcessor", "Word"}, {"version", "16.0"}}));
        QCOMPARE(routes()->receivedAt("/allowSetFocus").first().json(),
                 (QVariantMap {{"processId", 321}}));
    }

    void classHasItsSlots()
    {
        const QMetaObject *meta = m_bridge->metaObject();
        // Subtracting the offset leaves out what the base classes bring. The number changes with
        // every signal, slot or invokable added or removed, and a default argument adds a further
        // entry for the shorter form.
        QCOMPARE(meta->methodCount() - meta->methodOffset(), 34);
        QCOMPARE(meta->classInfoCount() - meta->classInfoOffset(), 5);
        const QString eventsId
                = QString::fromLatin1(meta->classInfo(meta->indexOfClassInfo("EventsID")).value());
        // A missing EventsID gives an empty string, which fails the pattern just like a malformed
        // id. Lower-case digits and surrounding braces fail as well.
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$")
                        .match(eventsId)
                        .hasMatch());
    }
};

CORVANTA_TEST_CLASS(PluginComServerTest)

#include "tst_PluginComServer.moc"
