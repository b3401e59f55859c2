/*
 * Stands in for the plug-in server while the citation editor is tested. Most overrides do nothing
 * or give back null or an empty result. An answer and a hand-over are each appended to a public
 * list first and then passed on through an inherited signal, so a test can read the lists while
 * connected objects still react.
 */
#pragma once

#include "wordProcessorIntegration/PluginServerBase.h"

// A plug-in server that keeps every answer the citation editor gives and
// every hand-over to the main window.
class RecordingPluginServer : public PluginServerBase
{
public:
    // One entry per returnCitationClusterOverSocket() call, in call order. It keeps the pointer,
    // not a copy of the cluster, so a later change to the cluster shows here too.
    struct Answer
    {
        CitationCluster::Pointer cluster;
        bool flag;
    };

    explicit RecordingPluginServer(const Account &account)
        : m_account(account)
    { }

    QList<Answer> answers;
    QList<QStringList> gotoCalls;

    DocumentsModel *documentsModel() const override { return nullptr; }
    // Counts 0, 1, 2 and so on, so an id does not come twice from one server.
    int nextConnectionId() override { return m_nextId++; }
    void gotoCorvanta(const QStringList &uuids) override
    {
        gotoCalls.append(uuids);
        emit requestDocuments(uuids);
    }
    void emitRequestCitation(int) override { }
    void launchCitationEditor(const QString &, const CitationCluster::Pointer &, int) override { }
    void cancelCitationEditor() override { }
    void returnCitationClusterOverSocket(const CitationCluster::Pointer &cluster,
                                         bool flag) override
    {
        // Recorded before the signal, so a directly connected slot already finds the answer in the
        // list.
        answers.append({cluster, flag});
        emit citationClusterUpdated(cluster);
    }
    void emitRequestCitationStyle(const QString &, int) override { }
    void emitRequestCitationStylePresentationType(int) override { }
    void emitSetCitationStyle(const QString &, int) override { }
    void emitRequestHandleLink(const QString &) override { }
    void setUserAccount(const Account &account) override { m_account = account; }
    Account userAccount() const override { return m_account; }
    void setSearchEngine(SearchEngine *) override { }
    void setDataStore(DataStore *) override { }
    DataStore *dataStore() const override { return nullptr; }
    void promptToImportReferences(const QList<Document::Pointer> &, int) override { }
    void closeImportReferencesDialog() override { }
    QHash<Document::Pointer, Document::Pointer>
    promptToConfirmDuplicates(const QList<DuplicateDocumentPair> &, const QString &) override
    {
        // An empty hash maps no document to another one.
        return {};
    }
    QHash<Document::Pointer, Document::Pointer>
    promptToRestoreTrashedDocuments(const QList<DuplicateDocumentPair> &) override
    {
        return {};
    }
    void emitImportDocuments(const QList<Document::Pointer> &, Filter *) override { }
    void setCitationStyle(const QString &) override { }

private:
    Account m_account;
    int m_nextId = 0;
};
