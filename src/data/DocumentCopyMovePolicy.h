#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "data/Document.h"

class Filter;
class QUndoStack;

// Decides what putting documents into a collection means: filing them when
// they already belong to its group, copying (or, by a registered policy,
// moving) them from another group, skipping them for a read-only group; and
// records the whole operation as one undo command.
class DocumentCopyMovePolicy
{
public:
    enum Action { Copy = 0, Move = 1 };

    struct Policy
    {
        QString source;
        QString target;
        Action action = Copy;

        // "*" matches any filter, also none; a class name matches a filter
        // when it or one of its ancestors is of that class.
        bool match(const Filter *filter, const QString &pattern) const;
    };

    using CopyMap = QHash<Document::Pointer, Document::Pointer>;

    explicit DocumentCopyMovePolicy(QUndoStack *undoStack = nullptr);

    void addPolicy(const QString &source, const QString &target, Action action);

    void addToFilter(const QList<Document::Pointer> &documents, Filter *target,
                     CopyMap *copies = nullptr) const;
    static void copyToFilter(const QList<Document::Pointer> &documents, Filter *target,
                             CopyMap *copies = nullptr);
    static void moveToFilter(const QList<Document::Pointer> &documents, Filter *target,
                             CopyMap *copies = nullptr);

private:
    QList<Policy> m_policies;
    QUndoStack *m_undoStack = nullptr;
};
