#pragma once

#include "localData/EntityAnnotation.h"
#include "shared/utils/Option.h"

#include <QCache>
#include <QString>
#include <QVector>

// The converted enrichment annotations of recently shown files, by file
// hash, so that showing a file again needs no request. Bounded by the
// number of top-level annotations; the least recently used go first.
class EntityAnnotationCache
{
public:
    struct Entry
    {
        QVector<EntityAnnotation::Pointer> annotations;
    };

    explicit EntityAnnotationCache(int maxCost = 100);

    // An entry larger than the maximum cost is not kept.
    void insert(const QString &fileHash, const Entry &entry);
    // A hit makes the entry the most recently used.
    Option<Entry> fetch(const QString &fileHash);

    int maxCost() const { return m_entries.maxCost(); }
    void setMaxCost(int maxCost) { m_entries.setMaxCost(maxCost); }

private:
    QCache<QString, Entry> m_entries;
};
