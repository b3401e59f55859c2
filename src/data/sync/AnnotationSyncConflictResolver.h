#pragma once

#include <QHash>

#include "data/sync/StickyNoteConflictResolver.h"

// The conflicts of one merge of server annotations, handed to whoever answers
// the engine's conflict request; lives on the merge's stack.
class AnnotationSyncConflictResolver : public StickyNoteConflictResolver
{
public:
    explicit AnnotationSyncConflictResolver(const QHash<QString, ConflictData> &conflicts);

    QStringList conflictingUuids() const override;
    ConflictData conflictData(const QString &uuid) const override;
    void setResolved(const QString &uuid) override;
    int unresolvedConflicts() const override;
    QSet<QString> resolvedConflicts() const override;

private:
    const QHash<QString, ConflictData> m_conflicts;
    QSet<QString> m_resolved;
};
