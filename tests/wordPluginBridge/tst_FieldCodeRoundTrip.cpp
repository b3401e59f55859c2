/*
 * Passes field codes from the bridge to the main program's CitationCluster and back, to check that
 * each side understands the other. The scripted routes do real work: they parse the codes the
 * bridge sends, merge or change the clusters and answer with their JSON, which the bridge turns
 * into a new field code. The tests then parse that code again and compare the documents found.
 * Library and model are built once for all tests, while server and bridge are new for each.
 */
#include "common/TestRegistry.h"

#include <QtTest>

#include <memory>

#include "citationFormat/CitationCluster.h"
#include "data/Document.h"
#include "data/DocumentsModel.h"
#include "data/FakeDataStore.h"
#include "data/SimpleGroup.h"
#include "shared/account/Account.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/CitationFieldCode.h"
#include "wordPluginBridge/PluginComServer.h"

namespace {

// Clusters are built and read back under this same account, so a difference in account can't
// affect the comparisons.
Account roundTripAccount()
{
    return Account(QStringLiteral("reader@example.org"), QStringLiteral("www.example.org"));
}

Document::Pointer roundTripDocument(const QString &uuid, const QString &title)
{
    Document::Pointer document = Document::create(uuid);
    document->setType(DocumentEnums::JournalArticle);
    document->setFieldValue(DocumentEnums::TitleField, title);
    return document;
}

} // namespace

// The bridge's field codes as the main program's own citation clusters read
// them: the routes answer with clusters the main program builds from the
// field codes the bridge sends, over a library of two documents.
class FieldCodeRoundTripTest : public QObject
{
    Q_OBJECT

private:
    // The model is given a pointer to this store. Being declared earlier, the store is destroyed
    // after the model.
    FakeDataStore m_store;
    SimpleGroup m_group;
    Document::Pointer m_alpha
            = roundTripDocument(QStringLiteral("{aaaa}"), QStringLiteral("Alpha"));
    Document::Pointer m_beta = roundTripDocument(QStringLiteral("{bbbb}"), QStringLiteral("Beta"));
    std::unique_ptr<DocumentsModel> m_model;
    std::unique_ptr<BridgeTestServer> m_server;
    std::unique_ptr<PluginComServer> m_bridge;

    // Parses a field code against the two documents in m_model, so tests can compare the result
    // with m_alpha and m_beta. It needs the model from initTestCase.
    CitationCluster readBack(const QString &fieldCode, const QString &shownText = QString()) const
    {
        return CitationCluster(fieldCode, shownText, m_model.get(), roundTripAccount(), 0);
    }

    // Wraps the cluster under the same key that the tests use when they call clusterToFieldCode
    // directly.
    static BridgeScriptedCommand::Reply clusterReply(const CitationCluster &cluster)
    {
        return BridgeScriptedCommand::json(200, {{"citationCluster", cluster.jsonData()}});
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        // An empty callback, so a schema warning raises no question during the run.
        CitationCluster::setSchemaWarningPrompt([](const QString &) {});
        m_store.addGroupForTests(&m_group);
        // The group is in the store and filled before the model is built over that store.
        m_group.addDocuments({m_alpha, m_beta});
        m_model = std::make_unique<DocumentsModel>(&m_store);
    }

    void init()
    {
        m_server = std::make_unique<BridgeTestServer>();
        m_bridge = std::make_unique<PluginComServer>();
        m_bridge->setPort(QString::number(m_server->port()));

        BridgeScriptedCommand *routes = m_server->command();
        // This reply is fixed: the picker returns Alpha whatever the request holds.
        routes->post("/citation/choose/interactive",
                     {clusterReply(CitationCluster({m_alpha}, roundTripAccount()))});
        // The handler starts from an empty cluster and merges the codes in the order sent, so
        // codes for Alpha and Beta give a cluster citing Alpha, then Beta.
        routes->respond(
                HttpCommand::Route::Post, "/citations/merge",
                [this](const BridgeScriptedCommand::Received &request) {
                    CitationCluster merged(roundTripAccount());
                    const QVariantList sent = request.json().value("citationClusters").toList();
                    for (const QVariant &element : sent)
                        merged.merge(readBack(element.toMap().value("fieldCode").toString()));
                    return clusterReply(merged);
                });
        routes->respond(HttpCommand::Route::Post, "/citation/undoManualFormat",
                        [this](const BridgeScriptedCommand::Received &request) {
                            // The cluster is rebuilt from the code alone, so its manual formatting
                            // must have survived in the code for this route to have anything to
                            // drop.
                            CitationCluster cluster
                                    = readBack(request.json().value("fieldCode").toString());
                            cluster.setAutomaticFormatting();
                            return clusterReply(cluster);
                        });
    }

    void cleanup()
    {
        m_bridge.reset();
        m_server.reset();
    }

    // Covers the path from a picked cluster to a field code and back to the document.
    void pickedCitationReadsBack()
    {
        const QString fieldCode = m_bridge->getFieldCodeFromCitationEditor(QString());
        QVERIFY(fieldCode.startsWith("ADDIN CSL_CITATION {"));
        const CitationCluster cluster = readBack(fieldCode);
        // Checked before the documents, so that a parse failure is reported with its own message
        // and not just as a differing list.
        QVERIFY2(!cluster.containsError(), qPrintable(cluster.lastError()));
        QCOMPARE(cluster.documents(), QList<Document::Pointer> {m_alpha});
    }

    void mergedCodeCitesBothDocuments()
    {
        // Both inputs are made locally, without the server, so the merge is the one request in
        // this test.
        const QString alpha = clusterToFieldCode(
                {{"citationCluster", CitationCluster({m_alpha}, roundTripAccount()).jsonData()}});
        const QString beta = clusterToFieldCode(
                {{"citationCluster", CitationCluster({m_beta}, roundTripAccount()).jsonData()}});
        const QString merged = m_bridge->mergeFields({alpha, beta});
        // The lists are compared in order, so the merged code must keep the order of its inputs.
        QCOMPARE(readBack(merged).documents(), (QList<Document::Pointer> {m_alpha, m_beta}));
    }

    void undoDropsTheManualFormatting()
    {
        CitationCluster edited({m_alpha}, roundTripAccount());
        edited.setManualFormatting(QStringLiteral("(Alpha, by hand)"));
        const QString fieldCode = clusterToFieldCode({{"citationCluster", edited.jsonData()}});
        // Confirms the starting state. Without it, the check after the undo would also pass if
        // manual edits were never detected.
        QVERIFY(m_bridge->hasManualEdit(fieldCode));

        const QString undone = m_bridge->undoManualFormat(fieldCode);
        QVERIFY(!m_bridge->hasManualEdit(undone));
        // Undoing must remove the text typed by hand and nothing else: the citation still names
        // Alpha, and its manual formatting reads back empty.
        QCOMPARE(readBack(undone).documents(), QList<Document::Pointer> {m_alpha});
        QVERIFY(readBack(undone).manualFormatting().isEmpty());
    }
};

CORVANTA_TEST_CLASS(FieldCodeRoundTripTest)

#include "tst_FieldCodeRoundTrip.moc"
