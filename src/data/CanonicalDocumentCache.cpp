/*
 * Answers which catalog record a library document is linked to, from links the mapper stores in
 * the database and failed lookups held in memory by document id. A document whose local id is
 * still 0 has no place in either. The outcome of a lookup goes in through linkDocument or
 * cacheFailedLookup, and fetchCanonicalDocument uses it until its age passes a limit.
 */
#include "data/CanonicalDocumentCache.h"

#include <QDateTime>

#include "data/CanonicalDocumentMapper.h"
#include "shared/log/ApplicationLog.h"

static quint32 canonicalCacheNow()
{
    return quint32(QDateTime::currentSecsSinceEpoch());
}

CanonicalDocumentCache::CanonicalDocumentCache(CanonicalDocumentMapper *mapper)
    : m_mapper(mapper)
{ }

void CanonicalDocumentCache::linkDocument(const Document::Pointer &document,
                                          const CanonicalDocument &canonical)
{
    if (!document || document->id() == 0) {
        LOG << "Unable to save canonical document link - document does not have an ID";
        return;
    }
    // The record is saved first because the link stores its row id, not its uuid.
    const int row = m_mapper->save(canonical);
    m_mapper->saveCanonicalLink(document->id(), row);
}

void CanonicalDocumentCache::removeLink(const Document::Pointer &document)
{
    if (document && document->id() != 0)
        m_mapper->removeCanonicalLink(document->id());
}

bool CanonicalDocumentCache::fetchCanonicalDocument(const Document::Pointer &document,
                                                    CanonicalDocument *out)
{
    if (!document || document->id() == 0) {
        *out = CanonicalDocument();
        return false;
    }
    const quint32 now = canonicalCacheNow();
    const quint32 failed = m_failedLookups.value(document->id(), 0);
    // A time of 0 stands for no failure. With the default limit a failure noted at 1000 still
    // answers at 4599 and is forgotten at 4600, when the link is tried instead.
    if (failed != 0) {
        if (quint32(now - failed) < quint32(m_failedLookupTimeLimit)) {
            *out = CanonicalDocument();
            return true;
        }
        m_failedLookups.remove(document->id());
    }
    uint linkTime = 0;
    QString canonicalId = m_mapper->fetchCanonicalId(document->id(), &linkTime);
    // Without a link linkTime stays 0, so the age is far over the limit and the removal finds no
    // row. A link exactly 86400 s old still counts as fresh by default.
    if (quint32(now - linkTime) > quint32(m_successfulLookupTimeLimit)) {
        m_mapper->removeCanonicalLink(document->id());
        canonicalId.clear();
    }
    *out = canonicalId.isEmpty() ? CanonicalDocument() : m_mapper->fetch(canonicalId);
    return !out->id().isEmpty();
}

Option<QString> CanonicalDocumentCache::fetchLastKnownCanonicalId(const Document::Pointer &document)
{
    if (!document || document->id() == 0)
        return {};
    const QString id = m_mapper->fetchCanonicalId(int(document->id()), nullptr);
    if (id.isEmpty())
        return {};
    return Option<QString>(id);
}

bool CanonicalDocumentCache::hasDocument(const QString &canonicalId)
{
    return !m_mapper->fetchDocumentIds(canonicalId).isEmpty();
}

void CanonicalDocumentCache::cacheFailedLookup(const Document::Pointer &document)
{
    if (document && document->id() != 0)
        m_failedLookups.insert(document->id(), canonicalCacheNow());
}

void CanonicalDocumentCache::clearCachedFailedLookup(const Document::Pointer &document)
{
    if (document)
        m_failedLookups.remove(document->id());
}
