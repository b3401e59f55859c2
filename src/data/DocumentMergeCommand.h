#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QUndoCommand>

#include <memory>

#include "data/DeduplicationItem.h"
#include "data/DeduplicationTreeModel.h"
#include "data/Document.h"
#include "data/DocumentsMerger.h"

class LocalDataStore;

// Merges a set of duplicates into the merged document as one undoable step.
// The duplicates are marked pending deletion and deduplicated, not deleted,
// so that undo gives them back whole.
class DocumentMergeCommand : public QUndoCommand
{
public:
    DocumentMergeCommand(
            Document::Pointer newDocument, QList<Document::Pointer> duplicates,
            DeduplicationTreeModel *model,
            const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields,
            LocalDataStore *store,
            const QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> &fieldSources,
            bool manualMerge, QUndoCommand *parent = nullptr);
    ~DocumentMergeCommand() override;

    void undo() override;
    void redo() override;
    int id() const override;

    QList<Document::Pointer> duplicates() const { return m_duplicates; }
    Document::Pointer newDocument() const { return m_newDocument; }

private:
    void mergeAnnotations();
    void mergeZoteroRelationships();
    // The commit of the merge failed: nothing of it is in the file, and the
    // documents shown go back to what the file has.
    void notSaved(bool newDocumentWasHeld, bool newDocumentWasPending);

    Document::Pointer m_newDocument;
    QList<Document::Pointer> m_duplicates;
    QPointer<DeduplicationTreeModel> m_model;
    QHash<DocumentEnums::Field, DocumentsMerger::MergedField> m_mergedFields;
    LocalDataStore *m_store;
    QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> m_fieldSources;
    bool m_manualMerge;
    // Undo keeps the copies: a later redo must not add them a second time.
    bool m_annotationsMerged = false;
    // Gone with the command, for a commit that ends after it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
