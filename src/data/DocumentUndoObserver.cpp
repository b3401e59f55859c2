/*
 * Collects what happens to one document between construction and the request for a command. The
 * call-backs fill the maps of old and new values and the two folder lists, and
 * createDocumentChangeCommand passes them on without clearing them, so a later call covers
 * everything since construction.
 */
#include "data/DocumentUndoObserver.h"

#include "data/DocumentChangeCommand.h"
#include "data/Folder.h"

DocumentUndoObserver::DocumentUndoObserver(const Document::Pointer &document, QObject *parent)
    : QObject(parent)
    , m_document(document)
{
    if (m_document)
        m_document->addObserver(this);
}

DocumentUndoObserver::~DocumentUndoObserver()
{
    // Unregisters while the overrides and members still exist; in the base destructors it would be
    // too late for a call-back to use them.
    unobserveAll();
}

bool DocumentUndoObserver::saveUndoForField(DocumentEnums::Field field)
{
    // A change of the modified time alone therefore produces no command.
    return field != DocumentEnums::ModifiedField;
}

void DocumentUndoObserver::documentAboutToBeModified(const Document::Pointer &,
                                                     DocumentEnums::Field field,
                                                     const QVariant &oldValue)
{
    // Only the first old value is kept: a title going from A to B to C is undone to A and redone
    // to C.
    if (saveUndoForField(field) && !m_undoValues.contains(field))
        m_undoValues.insert(field, oldValue);
}

void DocumentUndoObserver::onDocumentModified(const Document::Pointer &, DocumentEnums::Field field,
                                              const QVariant &newValue)
{
    if (saveUndoForField(field))
        m_redoValues.insert(field, newValue);
}

void DocumentUndoObserver::documentAddedToFolder(const Document::Pointer &, Folder *folder)
{
    // Re-entering a folder the document had left restores the earlier state, so the entry is
    // dropped instead of a second one being added.
    if (!m_leftFolders.removeOne(folder))
        m_enteredFolders.append(folder);
}

void DocumentUndoObserver::documentRemovedFromFolder(const Document::Pointer &, Folder *folder)
{
    if (!m_enteredFolders.removeOne(folder))
        m_leftFolders.append(folder);
}

DocumentChangeCommand *DocumentUndoObserver::createDocumentChangeCommand(QUndoCommand *parent) const
{
    if (!m_document
        || (m_undoValues.isEmpty() && m_enteredFolders.isEmpty() && m_leftFolders.isEmpty()))
        return nullptr;
    auto *command = new DocumentChangeCommand(m_document, m_undoValues, m_redoValues, parent);
    command->setFolderChanges(m_enteredFolders, m_leftFolders);
    return command;
}

#include "moc_DocumentUndoObserver.cpp"
