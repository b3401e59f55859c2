/*
 * Replays one document edit in either direction: undo and redo set the stored field values, then
 * refile the document, with the two folder lists swapped between them. QUndoStack::push calls redo
 * at once, so the new values are set again even when the edit has already been made. It then
 * offers the new command to mergeWith of the one before it. setFolderChanges therefore has to come
 * before the push, as both steps read the folder lists.
 */
#include "data/DocumentChangeCommand.h"

#include "data/Folder.h"

#include <QCoreApplication>

DocumentChangeCommand::DocumentChangeCommand(
        const Document::Pointer &document, const QHash<DocumentEnums::Field, QVariant> &undoValues,
        const QHash<DocumentEnums::Field, QVariant> &redoValues, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_undoValues(undoValues)
    , m_redoValues(redoValues)
    , m_document(document)
    , m_parentCommand(parent)
{
    adjustText();
}

void DocumentChangeCommand::adjustText()
{
    const QString text = QCoreApplication::translate("DocumentChangeCommand", "Document Edit");
    setText(text);
    // A child command is not listed by the undo stack, so the parent has to carry the text as
    // well.
    if (m_parentCommand)
        m_parentCommand->setText(text);
}

void DocumentChangeCommand::apply(const Document::Pointer &document,
                                  const QHash<DocumentEnums::Field, QVariant> &values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        document->setFieldValue(it.key(), it.value());
}

void DocumentChangeCommand::setFolderChanges(const QList<QPointer<Folder>> &entered,
                                             const QList<QPointer<Folder>> &left)
{
    m_enteredFolders = entered;
    m_leftFolders = left;
}

void DocumentChangeCommand::refile(const Document::Pointer &document,
                                   const QList<QPointer<Folder>> &enter,
                                   const QList<QPointer<Folder>> &leave)
{
    // A folder deleted since the edit reads as null through its QPointer and is skipped. Entering
    // comes first so that the snapshots taken below include the folders just entered.
    for (Folder *folder : enter) {
        if (folder)
            folder->accept({document});
    }
    for (Folder *folder : leave) {
        if (!folder)
            continue;
        // Leaving a folder also leaves its sub-folders: the document goes
        // back into those it was in before.
        const QList<Folder *> before = document->folders();
        // Example: a document moves from a folder to its sub-folder. It has entered the sub-folder
        // above; leaving the outer folder drops both, and the sub-folder, being in the snapshot,
        // accepts it again.
        folder->stopAccepting({document});
        for (Folder *other : before) {
            if (other && other != folder && !document->folders().contains(other))
                other->accept({document});
        }
    }
}

void DocumentChangeCommand::undo()
{
    apply(m_document, m_undoValues);
    refile(m_document, m_leftFolders, m_enteredFolders);
}

void DocumentChangeCommand::redo()
{
    apply(m_document, m_redoValues);
    refile(m_document, m_enteredFolders, m_leftFolders);
}

int DocumentChangeCommand::id() const
{
    // Any fixed number other than -1 lets the undo stack offer merges; no
    // other command class of the program uses it.
    return 0x44434d44;
}

bool DocumentChangeCommand::mergeWith(const QUndoCommand *other)
{
    if (other->id() != id())
        return false;
    const auto *change = static_cast<const DocumentChangeCommand *>(other);
    if (change->m_document != m_document)
        return false;
    if (!m_enteredFolders.isEmpty() || !m_leftFolders.isEmpty()
        || !change->m_enteredFolders.isEmpty() || !change->m_leftFolders.isEmpty())
        return false;
    // The later edit may touch only fields whose old value is held here; undo could not restore
    // any other field.
    for (auto it = change->m_undoValues.constBegin(); it != change->m_undoValues.constEnd(); ++it) {
        if (!m_undoValues.contains(it.key()))
            return false;
    }
    // The old values stay and the new ones are replaced: a title edit from A to B, merged with one
    // from B to C, undoes to A and redoes to C.
    for (auto it = change->m_redoValues.constBegin(); it != change->m_redoValues.constEnd(); ++it)
        m_redoValues.insert(it.key(), it.value());
    return true;
}
