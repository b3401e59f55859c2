/*
 * Declares a search that answers by signal: set the cache and data store and connect first, since
 * canonicalDocumentSearch may emit before it returns. The signals carry the document's uuid, by
 * which a receiver matches an answer to its request.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "data/CanonicalDocument.h"
#include "data/Document.h"
#include "remote/ApiError.h"

class CanonicalDocumentCache;
class DataStore;
class MetadataLookupServiceImpl;
class UpdateTimer;

// Finds the catalog entry of a library document: from the cache when it
// has a fresh answer, else by a catalog lookup at the web service, one
// document per burst of requests.
class CanonicalDocumentService : public QObject
{
    Q_OBJECT

public:
    // NOTFOUND means the catalog gave no record, now or in a remembered lookup. UNAVAILABLE means
    // that no lookup could run or that it failed, which says nothing about the document.
    enum Error { UNKNOWN = -1, NOTFOUND = 0, HIDDEN = 1, UNAVAILABLE = 2 };
    Q_ENUM(Error)
    enum Source { NOSOURCE = -1, CACHE = 0, LOOKUP = 1 };
    Q_ENUM(Source)

    explicit CanonicalDocumentService(QObject *parent = nullptr);
    ~CanonicalDocumentService() override;

    void setCanonicalDocumentCache(CanonicalDocumentCache *cache) { m_cache = cache; }
    CanonicalDocumentCache *canonicalDocumentCache() const { return m_cache; }
    void setDataStore(DataStore *store) { m_dataStore = store; }
    DataStore *dataStore() const { return m_dataStore; }

public slots:
    void canonicalDocumentSearch(Document::Pointer document);

signals:
    // The enum types are written with their class name to match the names registered in the
    // constructor.
    void canonicalDocumentSearchResult(QString uuid, CanonicalDocument result,
                                       CanonicalDocumentService::Source src);
    void canonicalDocumentSearchFailed(QString uuid, CanonicalDocumentService::Error reason,
                                       CanonicalDocumentService::Source src);

private slots:
    void invokeCanonicalLookup();
    void lookupCompleted(QList<CanonicalDocument> documentList);
    void lookupFailed(ApiError apiError);

private:
    // The cache and the data store are not owned: they must outlive this object or be set to null
    // before they go.
    CanonicalDocumentCache *m_cache = nullptr;
    DataStore *m_dataStore = nullptr;
    QList<Document::Pointer> m_pendingDocuments;
    UpdateTimer *m_updateTimer;
    MetadataLookupServiceImpl *m_lookupService;
    // Set when a lookup starts, emptied by the slot that receives its reply.
    QString m_currentUuid;
};

Q_DECLARE_METATYPE(CanonicalDocumentService::Error)
Q_DECLARE_METATYPE(CanonicalDocumentService::Source)
