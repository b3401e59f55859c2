#pragma once

#include <QList>
#include <QObject>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class DocumentUndoObserver;
class QUndoCommand;

// Records the changes of many documents at once (trashing, restoring,
// filing) and yields one command with a child per changed document.
class MassDocumentUndoObserver : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    explicit MassDocumentUndoObserver(const QList<Document::Pointer> &documents,
                                      QObject *parent = nullptr);

    // Null when no document changed; owned by the caller or by parent.
    QUndoCommand *createUndoCommand(QUndoCommand *parent = nullptr) const;

private:
    QList<DocumentUndoObserver *> m_observers;
};
