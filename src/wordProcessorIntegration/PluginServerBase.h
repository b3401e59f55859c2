/*
 * Declares the abstract interface through which formatting code asks the user interface for
 * citations, styles, imports and answers about duplicates. Requests that take a connection id
 * return nothing: their results travel back later, for example through importAccepted() after
 * promptToImportReferences(). The two duplicate prompts instead return their answer directly as a
 * hash from the cited document to its replacement. Implementations must therefore keep signals and
 * requests in step, because a caller may connect just before it asks.
 */
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "citationFormat/CitationCluster.h"
#include "data/Document.h"
#include "shared/account/Account.h"
#include "wordProcessorIntegration/DuplicateDocumentPair.h"

class DataStore;
class DocumentsModel;
class Filter;
class SearchEngine;

// What the word-processor routes, the formatter and the citation editor need
// of the user interface and the main window, without touching a widget.
// Interactions that wait for the user are identified by a connection id; at
// most one is active at a time.
class PluginServerBase : public QObject
{
    Q_OBJECT

public:
    explicit PluginServerBase(QObject *parent = nullptr);
    ~PluginServerBase() override;

    virtual DocumentsModel *documentsModel() const = 0;
    virtual int nextConnectionId() = 0;
    virtual void gotoCorvanta(const QStringList &uuids) = 0;
    virtual void emitRequestCitation(int connectionId) = 0;
    virtual void launchCitationEditor(const QString &hint, const CitationCluster::Pointer &cluster,
                                      int connectionId) = 0;
    virtual void cancelCitationEditor() = 0;
    virtual void returnCitationClusterOverSocket(const CitationCluster::Pointer &cluster,
                                                 bool unused) = 0;
    virtual void emitRequestCitationStyle(const QString &styleId, int connectionId) = 0;
    virtual void emitRequestCitationStylePresentationType(int connectionId) = 0;
    virtual void emitSetCitationStyle(const QString &styleId, int connectionId) = 0;
    virtual void emitRequestHandleLink(const QString &path) = 0;
    virtual void setUserAccount(const Account &account) = 0;
    virtual Account userAccount() const = 0;
    virtual void setSearchEngine(SearchEngine *searchEngine) = 0;
    virtual void setDataStore(DataStore *dataStore) = 0;
    virtual DataStore *dataStore() const = 0;
    // The answer comes through importAccepted() or importRejected(), so a caller connects to both
    // before calling.
    virtual void promptToImportReferences(const QList<Document::Pointer> &documents,
                                          int connectionId) = 0;
    // Must cope with no dialog being open: the formatter calls this on runs that never prompted
    // for an import, too.
    virtual void closeImportReferencesDialog() = 0;
    // Modal; empty for no pairs.
    virtual QHash<Document::Pointer, Document::Pointer>
    promptToConfirmDuplicates(const QList<DuplicateDocumentPair> &pairs,
                              const QString &groupName) = 0;
    // A pair may have a null existing document when no match was found. The formatter restores
    // each offered document that has no entry in the answer.
    virtual QHash<Document::Pointer, Document::Pointer>
    promptToRestoreTrashedDocuments(const QList<DuplicateDocumentPair> &pairs) = 0;
    virtual void emitImportDocuments(const QList<Document::Pointer> &documents,
                                     Filter *filter) = 0;
    virtual void setCitationStyle(const QString &styleId) = 0;

signals:
    void requestDocuments(const QStringList &uuids);
    void requestCitationStyle(const QString &styleId);
    void requestHandleLink(const QString &path);
    void importDocuments(const QList<Document::Pointer> &documents, Filter *filter);
    void citationStyleSelected(const QString &styleId);
    void citationClusterUpdated(const CitationCluster::Pointer &cluster);
    void getCitationStylePresentationType(int presentationType);
    void requestCitationStylePresentationType();
    // The filter may be null; the formatter then skips the import and goes on.
    void importAccepted(Filter *filter);
    void importRejected();
};
