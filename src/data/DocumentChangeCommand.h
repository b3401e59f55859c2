#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUndoCommand>
#include <QVariant>

#include "data/Document.h"

class Folder;

// One undoable edit of one document: the old and the new value of every
// field that changed, and the folders it was filed in or taken out of.
// Merges with the next edit of the same fields of the same document, so that
// consecutive edits undo as one step; folder changes never merge.
class DocumentChangeCommand : public QUndoCommand
{
public:
    DocumentChangeCommand(const Document::Pointer &document,
                          const QHash<DocumentEnums::Field, QVariant> &undoValues,
                          const QHash<DocumentEnums::Field, QVariant> &redoValues,
                          QUndoCommand *parent = nullptr);

    // The folders the document entered and left during the edit.
    void setFolderChanges(const QList<QPointer<Folder>> &entered,
                          const QList<QPointer<Folder>> &left);

    void undo() override;
    void redo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand *other) override;

    Document::Pointer document() const { return m_document; }
    QHash<DocumentEnums::Field, QVariant> undoValues() const { return m_undoValues; }
    QHash<DocumentEnums::Field, QVariant> redoValues() const { return m_redoValues; }

private:
    void adjustText();
    static void apply(const Document::Pointer &document,
                      const QHash<DocumentEnums::Field, QVariant> &values);
    // Files the document in the first folders and takes it out of the
    // second, through the folders so that the store hears of it.
    static void refile(const Document::Pointer &document, const QList<QPointer<Folder>> &enter,
                       const QList<QPointer<Folder>> &leave);

    QHash<DocumentEnums::Field, QVariant> m_undoValues;
    QHash<DocumentEnums::Field, QVariant> m_redoValues;
    QList<QPointer<Folder>> m_enteredFolders;
    QList<QPointer<Folder>> m_leftFolders;
    Document::Pointer m_document;
    QUndoCommand *m_parentCommand;
};
