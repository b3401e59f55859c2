#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class DocumentChangeCommand;
class QUndoCommand;

// Records the fields of one document that change while it lives, with their
// first old and latest new value, and the folders it enters and leaves, and
// turns them into an undo command.
// Create it before changing the document; documents are changed on the
// observer's own thread.
class DocumentUndoObserver : public QObject, public DocumentObserver
{
    Q_OBJECT

public:
    explicit DocumentUndoObserver(const Document::Pointer &document, QObject *parent = nullptr);
    ~DocumentUndoObserver() override;

    // Every field but the modified time.
    static bool saveUndoForField(DocumentEnums::Field field);

    void documentAboutToBeModified(const Document::Pointer &document, DocumentEnums::Field field,
                                   const QVariant &oldValue) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &newValue) override;
    void documentAddedToFolder(const Document::Pointer &document, Folder *folder) override;
    void documentRemovedFromFolder(const Document::Pointer &document, Folder *folder) override;

    // Null when nothing was recorded; owned by the caller or by parent.
    DocumentChangeCommand *createDocumentChangeCommand(QUndoCommand *parent = nullptr) const;

private:
    Document::Pointer m_document;
    QHash<DocumentEnums::Field, QVariant> m_undoValues;
    QHash<DocumentEnums::Field, QVariant> m_redoValues;
    // A folder entered and left again cancels out.
    QList<QPointer<Folder>> m_enteredFolders;
    QList<QPointer<Folder>> m_leftFolders;
};
