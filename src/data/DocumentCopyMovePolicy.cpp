/*
 * Sorts the documents put into a filter into those to file, to copy and to move, then carries out
 * the three groups in that order under one undo observer. Documents of the target's own group are
 * filed as they are; for the others the registered policies are matched against the source group
 * and the target. Moving is built on copying: the clones are filed first and the originals removed
 * afterwards.
 */
#include "data/DocumentCopyMovePolicy.h"

#include <QUndoStack>

#include "data/ExternalLibraryGroup.h"
#include "data/Filter.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "data/MassDocumentUndoObserver.h"

bool DocumentCopyMovePolicy::Policy::match(const Filter *filter, const QString &pattern) const
{
    if (pattern == QLatin1String("*"))
        return true;
    const QByteArray className = pattern.toLatin1();
    // Climbs from the filter to its outermost ancestor. qt_metacast also accepts base classes, so
    // a pattern naming a base class matches filters of the classes derived from it. A null filter
    // matches nothing but "*".
    for (const Filter *current = filter; current; current = current->parentFilter()) {
        if (const_cast<Filter *>(current)->qt_metacast(className.constData()))
            return true;
    }
    return false;
}

DocumentCopyMovePolicy::DocumentCopyMovePolicy(QUndoStack *undoStack)
    : m_undoStack(undoStack)
{ }

void DocumentCopyMovePolicy::addPolicy(const QString &source, const QString &target, Action action)
{
    m_policies.append(Policy {source, target, action});
}

void DocumentCopyMovePolicy::addToFilter(const QList<Document::Pointer> &documents, Filter *target,
                                         CopyMap *copies) const
{
    if (!target || !target->canAddDocuments())
        return;

    Group *targetGroup = target->ascendToGroup();
    // An external library group is let through even when it reports itself as read-only.
    const bool readOnlyTarget = targetGroup && targetGroup->isReadOnly()
            && !qobject_cast<ExternalLibraryGroup *>(targetGroup);
    if (readOnlyTarget)
        return;

    QList<Document::Pointer> toAdd;
    QList<Document::Pointer> toCopy;
    QList<Document::Pointer> toMove;
    for (const Document::Pointer &document : documents) {
        Group *group = document->group();
        // Without a group on either side there is no border to cross, so the document itself is
        // filed and no clone is made.
        if (!targetGroup || !group || group == targetGroup) {
            toAdd.append(document);
            continue;
        }
        bool matched = false;
        for (const Policy &policy : m_policies) {
            if (policy.match(group, policy.source) && policy.match(target, policy.target)) {
                (policy.action == Move ? toMove : toCopy).append(document);
                matched = true;
            }
        }
        // Copying is the default, so a move from another group needs a matching policy.
        if (!matched)
            toCopy.append(document);
    }

    // The observer has to exist before the first change and be asked for its command after the
    // last one, so that the whole operation lies between the two.
    MassDocumentUndoObserver observer(toAdd + toCopy + toMove);
    target->accept(toAdd);
    copyToFilter(toCopy, target, copies);
    moveToFilter(toMove, target, copies);

    if (m_undoStack) {
        // No command comes back as null, and then nothing is pushed.
        if (QUndoCommand *command = observer.createUndoCommand())
            m_undoStack->push(command);
    }
}

void DocumentCopyMovePolicy::copyToFilter(const QList<Document::Pointer> &documents, Filter *target,
                                          CopyMap *copies)
{
    // False also for a target outside any group, so clones filed there get normal privacy too.
    const bool intoLibrary = qobject_cast<LibraryGroup *>(target->ascendToGroup());
    QList<Document::Pointer> clones;
    for (const Document::Pointer &document : documents) {
        Document::Pointer clone = document->clone();
        // A copy never enters a shared group as a published document.
        if (!intoLibrary)
            clone->setFieldValue(DocumentEnums::PrivacyField,
                                 QVariant::fromValue(DocumentEnums::NormalDocument));
        // The map leads from original to clone, letting the caller find the new document for each
        // one it passed in.
        clones.append(clone);
        if (copies)
            copies->insert(document, clone);
    }
    target->accept(clones);
}

void DocumentCopyMovePolicy::moveToFilter(const QList<Document::Pointer> &documents, Filter *target,
                                          CopyMap *copies)
{
    copyToFilter(documents, target, copies);
    // The originals go last, because the clones are made from them.
    for (const Document::Pointer &document : documents)
        document->remove();
}
