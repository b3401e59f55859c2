/*
 * Keeps two bit sets per file hash, one for enrichments known to exist and one for those known to
 * be missing, and sends the file's entry through statusUpdate() after each record or query.
 */
#include "pdfViewer/EnrichmentStatusCache.h"

void EnrichmentStatusCache::Entry::setStatus(int type, Status status)
{
    // Both sets are cleared first, so a type moving from Available to NotAvailable is never in
    // both, and Unknown needs no branch.
    m_available &= ~type;
    m_notAvailable &= ~type;
    if (status == Available)
        m_available |= type;
    else if (status == NotAvailable)
        m_notAvailable |= type;
}

EnrichmentStatusCache::Status EnrichmentStatusCache::Entry::status(int type) const
{
    if (m_available & type)
        return Available;
    if (m_notAvailable & type)
        return NotAvailable;
    return Unknown;
}

EnrichmentStatusCache::EnrichmentStatusCache(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<EnrichmentStatusCache::Entry>("EnrichmentStatusCache::Entry");
}

void EnrichmentStatusCache::queryStatus(const QString &fileHash)
{
    // value() does not add an entry for an unknown hash.
    emit statusUpdate(fileHash, m_entries.value(fileHash));
}

void EnrichmentStatusCache::recordStatus(const QString &fileHash, int type,
                                         EnrichmentStatusCache::Status status)
{
    Entry &entry = m_entries[fileHash];
    entry.setStatus(type, status);
    emit statusUpdate(fileHash, entry);
}

#include "moc_EnrichmentStatusCache.cpp"
