/*
 * Turns a request for a document's catalog entry into a result or failure signal, at once from the
 * cache or later from a web lookup. canonicalDocumentSearch queues what the cache cannot answer,
 * the timer starts invokeCanonicalLookup, and the lookup service reports to lookupCompleted or
 * lookupFailed. These replies do not name the document, so m_currentUuid carries it across the
 * gap. A completed lookup is written back to the cache for the next search.
 */
#include "data/CanonicalDocumentService.h"

#include "data/CanonicalDocumentCache.h"
#include "data/DataStore.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/log/ApplicationLog.h"

CanonicalDocumentService::CanonicalDocumentService(QObject *parent)
    : QObject(parent)
    , m_updateTimer(new UpdateTimer(this))
    , m_lookupService(new MetadataLookupServiceImpl)
{
    // Queued connections need the enum types registered under the names the signals use.
    qRegisterMetaType<CanonicalDocumentService::Error>("CanonicalDocumentService::Error");
    qRegisterMetaType<CanonicalDocumentService::Source>("CanonicalDocumentService::Source");
    connect(m_lookupService,
            qOverload<QList<CanonicalDocument>>(&MetadataLookupService::lookupCompleted), this,
            &CanonicalDocumentService::lookupCompleted);
    connect(m_lookupService, &MetadataLookupService::lookupFailed, this,
            &CanonicalDocumentService::lookupFailed);
    m_updateTimer->setMinimumDelay(500);
    m_updateTimer->setMaximumDelay(2000);
    connect(m_updateTimer, &UpdateTimer::update, this,
            &CanonicalDocumentService::invokeCanonicalLookup);
}

CanonicalDocumentService::~CanonicalDocumentService()
{
    // Created without a parent, so it has to be deleted here.
    delete m_lookupService;
}

void CanonicalDocumentService::canonicalDocumentSearch(Document::Pointer document)
{
    if (!document)
        return;
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    // Checked before the cache, so a hidden document gets no answer from a stored link and is not
    // queued.
    if (document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField)) {
        emit canonicalDocumentSearchFailed(uuid, HIDDEN, NOSOURCE);
        return;
    }
    CanonicalDocument result;
    if (m_cache && m_cache->fetchCanonicalDocument(document, &result)) {
        // An answer with an empty id is a remembered failure, reported without asking the service
        // again.
        if (!result.id().isEmpty())
            emit canonicalDocumentSearchResult(uuid, result, CACHE);
        else
            emit canonicalDocumentSearchFailed(uuid, NOTFOUND, CACHE);
        return;
    }
    if (m_dataStore) {
        m_pendingDocuments.append(document);
        m_updateTimer->scheduleUpdate();
        return;
    }
    emit canonicalDocumentSearchFailed(uuid, UNAVAILABLE, NOSOURCE);
}

void CanonicalDocumentService::invokeCanonicalLookup()
{
    if (m_pendingDocuments.isEmpty())
        return;
    const Document::Pointer document = m_pendingDocuments.takeFirst();
    if (!document)
        return;
    m_currentUuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    LOG_VERBOSE << "CanonicalDocumentService::invokeCanonicalLookup"
                << QStringLiteral("[uuid = %1]").arg(m_currentUuid);
    m_lookupService->searchCatalog(MetadataLookupService::queryFromDocument(document));
}

void CanonicalDocumentService::lookupCompleted(QList<CanonicalDocument> documentList)
{
    // Copied and cleared before a signal goes out, so a slot that reacts to it finds no old uuid
    // here.
    const QString uuid = m_currentUuid;
    m_currentUuid.clear();
    LOG_VERBOSE << "CanonicalDocumentService::lookupCompleted"
                << QStringLiteral("[uuid = %1]").arg(uuid);
    // The document is found again by its uuid and may be null by now; the cache is then left
    // alone, but the signal still goes out.
    const Document::Pointer document
            = m_dataStore ? m_dataStore->documentFromUuid(uuid) : Document::Pointer();
    if (documentList.isEmpty()) {
        if (document && m_cache) {
            m_cache->removeLink(document);
            m_cache->cacheFailedLookup(document);
        }
        emit canonicalDocumentSearchFailed(uuid, NOTFOUND, LOOKUP);
        return;
    }
    const CanonicalDocument first = documentList.first();
    if (document && m_cache)
        m_cache->linkDocument(document, first);
    emit canonicalDocumentSearchResult(uuid, first, LOOKUP);
}

void CanonicalDocumentService::lookupFailed(ApiError apiError)
{
    // Nothing is cached here: an error does not tell whether the catalog has the document, so an
    // existing link stays and a later search can ask again.
    const QString uuid = m_currentUuid;
    m_currentUuid.clear();
    LOG_VERBOSE << "CanonicalDocumentService::lookupFailed"
                << QStringLiteral("[uuid = %1]").arg(uuid) << " : " << apiError.errorMessage();
    emit canonicalDocumentSearchFailed(uuid, UNAVAILABLE, LOOKUP);
}

#include "moc_CanonicalDocumentService.cpp"
