#pragma once

#include <QHash>
#include <QUndoCommand>
#include <QVariant>

#include "data/Document.h"

// One undoable edit of one document: the old and the new value of every
// field that changed. Merges with the next edit of the same fields of the
// same document, so that consecutive edits undo as one step.
class DocumentChangeCommand : public QUndoCommand
{
public:
    DocumentChangeCommand(const Document::Pointer &document,
                          const QHash<DocumentEnums::Field, QVariant> &undoValues,
                          const QHash<DocumentEnums::Field, QVariant> &redoValues,
                          QUndoCommand *parent = nullptr);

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

    QHash<DocumentEnums::Field, QVariant> m_undoValues;
    QHash<DocumentEnums::Field, QVariant> m_redoValues;
    Document::Pointer m_document;
    QUndoCommand *m_parentCommand;
};
