/*
 * Keeps heap copies of entries in a QCache, each costing its number of annotations, and returns
 * copies, so that a result outlives the eviction of its entry.
 */
#include "pdfViewer/EntityAnnotationCache.h"

EntityAnnotationCache::EntityAnnotationCache(int maxCost)
    : m_entries(maxCost)
{ }

void EntityAnnotationCache::insert(const QString &fileHash, const Entry &entry)
{
    // QCache deletes the copy itself when it refuses it.
    m_entries.insert(fileHash, new Entry(entry), entry.annotations.size());
}

Option<EntityAnnotationCache::Entry> EntityAnnotationCache::fetch(const QString &fileHash)
{
    const Entry *entry = m_entries.object(fileHash);
    if (!entry)
        return {};
    return Option<Entry>(*entry);
}
