/*
 * Keeps a copy of the conflicts it is given and a set of the uuids marked resolved, from which a
 * merge learns what is still open.
 */
#include "data/sync/AnnotationSyncConflictResolver.h"

AnnotationSyncConflictResolver::AnnotationSyncConflictResolver(
        const QHash<QString, ConflictData> &conflicts)
    : m_conflicts(conflicts)
{ }

QStringList AnnotationSyncConflictResolver::conflictingUuids() const
{
    return m_conflicts.keys();
}

StickyNoteConflictResolver::ConflictData
AnnotationSyncConflictResolver::conflictData(const QString &uuid) const
{
    return m_conflicts.value(uuid);
}

void AnnotationSyncConflictResolver::setResolved(const QString &uuid)
{
    m_resolved.insert(uuid);
}

int AnnotationSyncConflictResolver::unresolvedConflicts() const
{
    // Compares sizes only, so setResolved() must be given uuids from conflictingUuids().
    return m_conflicts.size() - m_resolved.size();
}

QSet<QString> AnnotationSyncConflictResolver::resolvedConflicts() const
{
    return m_resolved;
}
