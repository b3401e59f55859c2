/*
 * Keeps one DocumentUndoObserver per document and turns what they report into a single undo step.
 * The constructor makes the observers, and createUndoCommand() first asks them in turn whether
 * anything changed, then has each one attach its command to a common command.
 */
#include "data/MassDocumentUndoObserver.h"

#include <QScopedPointer>
#include <QUndoCommand>

#include "data/DocumentChangeCommand.h"
#include "data/DocumentUndoObserver.h"

MassDocumentUndoObserver::MassDocumentUndoObserver(const QList<Document::Pointer> &documents,
                                                   QObject *parent)
    : QObject(parent)
{
    for (const Document::Pointer &document : documents)
        m_observers.append(new DocumentUndoObserver(document, this));
}

QUndoCommand *MassDocumentUndoObserver::createUndoCommand(QUndoCommand *parent) const
{
    // Asked first without a parent: a command deleted after joining a parent
    // would stay in the parent's list of children.
    bool changed = false;
    for (const DocumentUndoObserver *observer : m_observers) {
        // The scoped pointer deletes the probe at the end of each round, and one changed document
        // is enough to end the search.
        const QScopedPointer<DocumentChangeCommand> probe(observer->createDocumentChangeCommand());
        if (probe) {
            changed = true;
            break;
        }
    }
    if (!changed)
        return nullptr;
    auto *command = new QUndoCommand(parent);
    for (const DocumentUndoObserver *observer : m_observers)
        observer->createDocumentChangeCommand(command);
    return command;
}

#include "moc_MassDocumentUndoObserver.cpp"
