/*
 * Applies and reverts a merge of duplicate documents as one step of the undo stack. redo() files
 * the merged document where its duplicates are, flags the duplicates, carries their annotations
 * and Zotero links over and records the event, inside one transaction when there is a store. The
 * transaction's end reports back through a callback, and a failed commit goes to notSaved(), which
 * takes the flags back and drops the command. undo() works on the flags alone: the merged document
 * becomes pending deletion and the duplicates stop being so.
 */
#include "data/DocumentMergeCommand.h"

#include <QDateTime>
#include <QObject>

#include "data/AnnotationService.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/LocalDataStore.h"
#include "data/ZoteroApiMapper.h"
#include "localData/EventUtils.h"
#include "localData/PdfNote.h"
#include "services/annotations/AnnotationsService.h"
#include "shared/log/ApplicationLog.h"

#include <memory>

DocumentMergeCommand::DocumentMergeCommand(
        Document::Pointer newDocument, QList<Document::Pointer> duplicates,
        DeduplicationTreeModel *model,
        const QHash<DocumentEnums::Field, DocumentsMerger::MergedField> &mergedFields,
        LocalDataStore *store,
        const QHash<DocumentEnums::Field, DeduplicationItem::FieldInformation> &fieldSources,
        bool manualMerge, QUndoCommand *parent)
    : QUndoCommand(parent)
    , m_newDocument(std::move(newDocument))
    , m_duplicates(std::move(duplicates))
    , m_model(model)
    , m_mergedFields(mergedFields)
    , m_store(store)
    , m_fieldSources(fieldSources)
    , m_manualMerge(manualMerge)
{
    setText(QObject::tr("Merge Documents"));
}

DocumentMergeCommand::~DocumentMergeCommand() = default;

int DocumentMergeCommand::id() const
{
    // Hashed once and then constant for the run. QUndoStack offers a command to mergeWith() of the
    // one before it when their ids are equal; that method is not overridden and its default
    // refuses, so two merges in a row stay two steps.
    static const int commandId = int(qHash(QStringLiteral("DocumentMergeCommand")));
    return commandId;
}

// Keeps the order of the list, so the merge event and its undo event name the duplicates in the
// same order.
static QStringList documentMergeCommandUuids(const QList<Document::Pointer> &documents)
{
    QStringList uuids;
    for (const Document::Pointer &document : documents)
        uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    return uuids;
}

// QUndoStack::push() calls this too, so it runs for the first merge as well as for a redo after
// undo().
void DocumentMergeCommand::redo()
{
    // Before the document is filed: the library writes its names with it.
    // Each list of names takes its parts from the documents it was taken
    // from, the one it was picked from first.
    QHash<DocumentEnums::Field, QStringList> takenFrom;
    for (auto it = m_mergedFields.cbegin(); it != m_mergedFields.cend(); ++it) {
        // A field without sources gets no entry in takenFrom.
        if (!it->sources.isEmpty())
            takenFrom.insert(it.key(), it->sources);
    }
    m_newDocument->setNameSpellings(
            DocumentsMerger::mergedNameSpellings(m_newDocument, m_duplicates, takenFrom));

    // Declared outside the block so that the transaction lives to the end of the method and spans
    // the changes below.
    std::unique_ptr<DataStore::Transaction> transaction;
    if (m_store) {
        transaction.reset(new DataStore::Transaction(m_store));
        // First, so that a failed commit runs it last: after the store has
        // kept the merge's changes to save again, which it then overwrites.
        const std::weak_ptr<bool> alive = m_alive;
        // Both values are read before the loop files the document and changes them. They let
        // notSaved() tell a document that already sat in a group from one that this run brought
        // in.
        const bool held = m_newDocument->group() != nullptr;
        const bool pending = m_newDocument->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        // The lambda holds a bare this and may run after the command is deleted. The weak pointer
        // has expired by then, which keeps notSaved() from being called on freed memory.
        m_store->whenTransactionEnds([this, alive, held, pending](bool committed) {
            if (!committed && !alive.expired())
                notSaved(held, pending);
        });
    }

    QDateTime earliest;
    for (const Document::Pointer &duplicate : qAsConst(m_duplicates)) {
        // The file list is rebuilt before accept(), so the group and folders receive the document
        // with its final list. Of three files, one unlinked, one with a local path and one
        // without, two remain: a local copy of the second and the third as it was.
        QList<DocumentFile> files;
        for (const DocumentFile &file : m_newDocument->files()) {
            if (file.isUnlinked())
                continue;
            // A file that is on no disk here keeps its link to the web
            // service: without it the merged document would lose the file.
            files.append(file.localFilePath().isEmpty() ? file : file.localCopy());
        }
        m_newDocument->setFiles(files);

        // A duplicate may be in no group; its folders are still gone through. The merged document
        // is offered to each folder of each duplicate, so a folder that holds two of them is asked
        // twice.
        if (Group *group = duplicate->group())
            group->accept({m_newDocument});
        for (Folder *folder : duplicate->folders())
            folder->accept({m_newDocument});
        duplicate->setFieldValue(DocumentEnums::DeletionPendingField, true);
        duplicate->setFieldValue(DocumentEnums::DeduplicatedField, true);

        const QDateTime added = duplicate->fieldValue<QDateTime>(DocumentEnums::AddedField);
        // Keeps the smallest date: duplicates added on day 5, day 3 and day 8 leave earliest at 5,
        // then 3, then 3. The isNull() test lets the first duplicate set the starting value.
        if (earliest.isNull() || added < earliest)
            earliest = added;
    }
    m_newDocument->setFieldValue(DocumentEnums::AddedField, earliest);

    // mergeAnnotations() and mergeZoteroRelationships() use m_store without testing it, so they
    // may only be called inside this check.
    if (m_store) {
        mergeAnnotations();
        mergeZoteroRelationships();
        EventUtils::recordMergeEvent(m_store->eventLog(),
                                     m_newDocument->fieldValue<QString>(DocumentEnums::UuidField),
                                     documentMergeCommandUuids(m_duplicates), m_fieldSources,
                                     m_manualMerge);
    }
    // m_model is a QPointer and turns null when the model is destroyed, which can happen while the
    // command is still on the undo stack.
    if (m_model)
        m_model->redoneUsed(m_duplicates.size());
}

// Runs from the callback of the transaction that redo() opened. The arguments hold the merged
// document's state from before that redo().
void DocumentMergeCommand::notSaved(bool newDocumentWasHeld, bool newDocumentWasPending)
{
    LOG << "The merge of" << m_duplicates.size() << "documents could not be saved";
    for (const Document::Pointer &duplicate : qAsConst(m_duplicates)) {
        duplicate->setFieldValue(DocumentEnums::DeletionPendingField, false);
        duplicate->setFieldValue(DocumentEnums::DeduplicatedField, false);
    }
    // A document that was in a group before stays there and gets its earlier flag back. For a redo
    // after undo() that is true, as undo() had set it. One that was in no group is taken out of
    // the group that redo() put it in.
    if (newDocumentWasHeld) {
        m_newDocument->setFieldValue(DocumentEnums::DeletionPendingField, newDocumentWasPending);
    } else if (Group *group = m_newDocument->group()) {
        // It never reached the file.
        group->removeDocuments({m_newDocument});
    }
    // The same two calls in the same order as in undo(): the set is listed as duplicates again,
    // then the count is taken back.
    if (m_model) {
        m_model->appendDuplicate(m_newDocument, m_duplicates, m_mergedFields);
        m_model->undoneUsed(m_duplicates.size());
    }
    // Off the undo stack: there is nothing to undo.
    setObsolete(true);
}

// Folders, annotation copies and Zotero links that the merge gave the merged document are left in
// place; the pending flag covers the document as a whole.
void DocumentMergeCommand::undo()
{
    for (const Document::Pointer &duplicate : qAsConst(m_duplicates)) {
        duplicate->setFieldValue(DocumentEnums::DeletionPendingField, false);
        duplicate->setFieldValue(DocumentEnums::DeduplicatedField, false);
    }
    m_newDocument->setFieldValue(DocumentEnums::DeletionPendingField, true);
    if (m_store) {
        EventUtils::recordUndoMergeEvent(
                m_store->eventLog(), m_newDocument->fieldValue<QString>(DocumentEnums::UuidField),
                documentMergeCommandUuids(m_duplicates), m_manualMerge);
    }
    if (m_model) {
        m_model->appendDuplicate(m_newDocument, m_duplicates, m_mergedFields);
        m_model->undoneUsed(m_duplicates.size());
    }
}

// Gathers the copies from all duplicates first and adds them in a second loop, so no annotation
// list is read while annotations are being added.
void DocumentMergeCommand::mergeAnnotations()
{
    if (m_annotationsMerged)
        return;
    m_annotationsMerged = true;
    AnnotationService *service = m_store->annotationService();
    if (!service)
        return;
    const AnnotationsService::Pointer syncService = AnnotationsService::instance();
    QList<Annotation::Pointer> copies;
    for (const Document::Pointer &duplicate : qAsConst(m_duplicates)) {
        for (const Annotation::Pointer &annotation : service->annotationsForDocument(duplicate)) {
            const Annotation::Pointer copy = annotation->clone({}, QString());
            // Only a PdfNote with an author gets the prefix, which keeps the writer's name in the
            // text. A note "see table 2" by Ann becomes "(Comment from Ann) see table 2"; other
            // annotations keep their note as cloned.
            if (qobject_cast<PdfNote *>(annotation.data()) && !annotation->author().isEmpty())
                copy->setNote(QObject::tr("(Comment from %1) ").arg(annotation->author())
                              + copy->note());
            copies.append(copy);
        }
    }
    for (const Annotation::Pointer &copy : qAsConst(copies)) {
        // Without a sync service the copies go to the annotation service alone.
        if (syncService)
            syncService->onAnnotationCreated(copy, m_newDocument);
        service->addAnnotation(m_newDocument, copy);
    }
}

// Carries over two kinds of record: the mapper's, found by the store's document id, and the
// store's own links, found by uuid. The duplicates' records are only read.
void DocumentMergeCommand::mergeZoteroRelationships()
{
    // Read once before the loop, so the links inserted below are not gone through themselves.
    const QList<LocalDataStore::ZoteroCorvanta> linked = m_store->getZoteroAll();
    const int newId = m_store->idFromDocument(m_newDocument);
    ZoteroApiMapper *mapper = m_store->zoteroItemApiMapper();
    const QString newUuid = m_newDocument->fieldValue<QString>(DocumentEnums::UuidField);
    for (const Document::Pointer &duplicate : qAsConst(m_duplicates)) {
        if (mapper) {
            const Option<ZoteroItemInformation> record
                    = mapper->getZoteroDocumentInformationFromCorvantaId(
                            m_store->idFromDocument(duplicate));
            // A duplicate that the mapper has no record for is passed over. Those with a record
            // all write under the same newId.
            if (record.hasValue())
                mapper->insertOrUpdateNoteInformation(newId, record.value().zoteroKey,
                                                      record.value().zoteroVersion);
        }
        const QString uuid = duplicate->fieldValue<QString>(DocumentEnums::UuidField);
        for (const LocalDataStore::ZoteroCorvanta &link : linked) {
            // There is no break, so if several links carry the duplicate's uuid, each is repeated
            // under the new one with its last sync time.
            if (link.uuid == uuid)
                m_store->insertZoteroDocumentInformation(newUuid, link.zoteroId,
                                                         link.lastSyncTime);
        }
    }
}
