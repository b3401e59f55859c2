// The library's documents with the server: what comes down and its merge
// with local edits, what goes up, and the creations and trash moves whose
// answer was lost.
#include "data/RemoteDataStore.h"

#include <QElapsedTimer>

#include "data/DocumentMapper.h"
#include "data/FieldValues.h"
#include "data/Group.h"
#include "data/MergeDataMapper.h"
#include "data/RemoteDataStoreInternal.h"
#include "data/sync/DocumentMerger.h"
#include "data/sync/RemoteDataStoreDocumentConflictResolver.h"
#include "libCorvanta/Uuid.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"

using RemoteDataStoreInternal::isZoteroApiImport;

// Removed documents whose creation is unconfirmed

namespace {

// One row for each removed document whose creation went out unanswered: its own uuid and the local
// id of its group. m_removedUnconfirmedCreations mirrors it in memory, so lookups during a
// download need no query.
const char RemovedCreationsTable[] = "RemovedUnconfirmedDocuments";

// The rows of a small table kept beside the sync rows (a text key and a
// number), made first when the library predates it.
QList<QPair<QString, QVariant>> readSideTable(SqlQuery &query, const char *table,
                                              const char *keyColumn, const char *valueColumn)
{
    // The names go into the statement as text because SQL can bind values but not table or column
    // names. They must therefore come from constants in the code, as they do in both callers.
    const QString name = QLatin1String(table);
    const QString key = QLatin1String(keyColumn);
    const QString value = QLatin1String(valueColumn);
    query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 VARCHAR NOT NULL PRIMARY KEY, "
                              "%3 INTEGER NOT NULL DEFAULT 0)")
                       .arg(name, key, value));
    QList<QPair<QString, QVariant>> rows;
    // A failed read gives the same empty list as an empty table, so a caller cannot tell the two
    // apart.
    if (!query.exec(QStringLiteral("SELECT %2, %3 FROM %1").arg(name, key, value)))
        return rows;
    // The number stays a QVariant since the callers read it differently: one as a group id, the
    // other as a trash flag.
    while (query.next())
        rows.append({query.value(0).toString(), query.value(1)});
    return rows;
}

} // namespace

// The map takes the entry after the row was written, so memory does not hold a removal that a
// restart would forget. A document without a uuid is passed over, as the server's copy could not
// be matched to it later.
void RemoteDataStore::keepRemovedUnconfirmedCreation(const Document::Pointer &document, int groupId)
{
    const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    if (uuid.isEmpty())
        return;
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (uuid, groupId) VALUES (:uuid, "
                                 ":groupId)")
                          .arg(QLatin1String(RemovedCreationsTable)));
    query.bindValue(":uuid", uuid);
    query.bindValue(":groupId", groupId);
    if (query.exec())
        m_removedUnconfirmedCreations.insert(uuid, groupId);
}

void RemoteDataStore::loadRemovedUnconfirmedCreations()
{
    // Kept apart from the sync rows: those name existing documents, and the
    // repair of a library drops rows that name missing ones.
    SqlQuery query(m_database, this);
    for (const auto &row : readSideTable(query, RemovedCreationsTable, "uuid", "groupId"))
        m_removedUnconfirmedCreations.insert(row.first, row.second.toInt());
}

// True tells the caller that the record is the server's copy of a document the user has removed,
// and must not enter the library. The match goes by the document's own uuid, since the server uuid
// was not known when the document was removed. A false return leaves the table and the map as they
// were.
bool RemoteDataStore::removeServerCopyOfRemovedCreation(const RemoteDocument &record)
{
    if (!record.document || record.remoteUuid.isEmpty())
        return false;
    const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
    if (uuid.isEmpty() || !m_removedUnconfirmedCreations.contains(uuid))
        return false;
    // The entry has done its work once the copy is found. From here on the server uuid in
    // m_removedDocumentUuids stands for the removal, and a later download of the same record is
    // caught by that set.
    const int groupId = m_removedUnconfirmedCreations.take(uuid);
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE uuid = :uuid")
                          .arg(QLatin1String(RemovedCreationsTable)));
    query.bindValue(":uuid", uuid);
    query.exec();
    // The removal is already waiting under its server uuid, so a second row would double it. This
    // is the path taken from updateSyncedAddedDocuments(), which saves the row and fills the set
    // before it calls here.
    if (m_removedDocumentUuids.contains(record.remoteUuid))
        return true;
    // The server's copy goes as any removal does: a row without a document
    // until the server confirms.
    SqlQuery row(m_database, this);
    row.prepare(QStringLiteral("INSERT INTO RemoteDocuments (documentId, groupId, remoteUuid, "
                               "status, inTrash) VALUES (NULL, :groupId, :remoteUuid, :status, "
                               ":inTrash)"));
    row.bindValue(":groupId", groupId);
    row.bindValue(":remoteUuid", record.remoteUuid);
    row.bindValue(":status", DocumentMapper::statusName(RemoteEnums::ObjectRemoved));
    // getRemovedDocumentsToSync() reads this state back to tell on which side of the trash the
    // server holds the document.
    row.bindValue(":inTrash", record.trashed);
    row.exec();
    m_removedDocumentUuids.insert(record.remoteUuid);
    scheduleSync();
    return true;
}

// Trash moves whose answer is unconfirmed

namespace {

const char UnconfirmedTrashMovesTable[] = "UnconfirmedTrashMoves";

} // namespace

void RemoteDataStore::loadUnconfirmedTrashMoves()
{
    // Kept apart from the sync rows, by server uuid: a removal still to be
    // sent needs it after its document and row are gone.
    SqlQuery query(m_database, this);
    for (const auto &row :
         readSideTable(query, UnconfirmedTrashMovesTable, "remoteUuid", "inTrash"))
        m_unconfirmedTrashMoves.insert(row.first, row.second.toBool());
}

// Each document has one entry, that of the latest move sent: a restore sent after an unanswered
// deletion replaces true by false. The map follows after the row is written, so both tell the same
// after a restart.
void RemoteDataStore::trashMoveSent(const RemoteDocument &document, bool inTrash)
{
    if (document.remoteUuid.isEmpty())
        return;
    // Written before the request leaves, so that a program stopped with it
    // under way still knows of it.
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO %1 (remoteUuid, inTrash) VALUES "
                                 "(:remoteUuid, :inTrash)")
                          .arg(QLatin1String(UnconfirmedTrashMovesTable)));
    query.bindValue(":remoteUuid", document.remoteUuid);
    query.bindValue(":inTrash", inTrash);
    if (query.exec())
        m_unconfirmedTrashMoves.insert(document.remoteUuid, inTrash);
}

// False has two meanings: no move of this document is open, or one is open and the server shows
// the other state. With true sent, a record with trashed true gives true, and one with trashed
// false gives false.
bool RemoteDataStore::serverHoldsSentTrashState(const RemoteDocument &record) const
{
    const auto sent = m_unconfirmedTrashMoves.constFind(record.remoteUuid);
    return sent != m_unconfirmedTrashMoves.constEnd() && sent.value() == record.trashed;
}

void RemoteDataStore::dropUnconfirmedTrashMove(const QString &remoteUuid)
{
    // The map decides whether the table is touched at all, which spares a DELETE for the many
    // documents without an open move.
    if (!m_unconfirmedTrashMoves.remove(remoteUuid))
        return;
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM %1 WHERE remoteUuid = :remoteUuid")
                          .arg(QLatin1String(UnconfirmedTrashMovesTable)));
    query.bindValue(":remoteUuid", remoteUuid);
    query.exec();
}

void RemoteDataStore::recordDownloadedTrashState(const RemoteDocument &record)
{
    // The synced state follows the server even while a move stays open. With true sent and false
    // downloaded, the row says false and the entry stays; with true downloaded, the row says true
    // and the entry goes.
    m_documentMapper->updateSyncTrashStatus(record.remoteUuid, record.trashed);
    // A server state other than the one sent settles nothing: the request
    // may still land after this download.
    if (serverHoldsSentTrashState(record))
        dropUnconfirmedTrashMove(record.remoteUuid);
}

// Documents from the server

bool RemoteDataStore::verifyDocumentUpdateRelationships(
        const QList<RemoteDocument> &documents) const
{
    // The whole page is checked before the caller opens its transaction, so a refusal leaves
    // nothing half applied. processNewDocuments() relies on this, as it calls the group it looks
    // up without testing it for null.
    for (const RemoteDocument &record : documents) {
        if (!record.document)
            continue;
        if (!groupFromRemoteUuid(record.remoteGroupUuid))
            return false;
    }
    return true;
}

Document::Pointer RemoteDataStore::unconfirmedLocalCounterpart(const RemoteDocument &record)
{
    const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
    const Document::Pointer candidate = documentFromUuid(uuid);
    if (!candidate)
        return {};
    const int localId = localIdFromDocument(candidate);
    // A document that has a server uuid, or any status but created, already has its counterpart;
    // linking it here would tie it to a second one. The group must match as well, because the
    // creation was meant for the document's own group.
    if (localId == 0 || documentStatus(localId) != RemoteEnums::ObjectCreated
        || m_localToRemoteUuidMap.containsKey(localId))
        return {};
    if (candidate->group() != groupFromRemoteUuid(record.remoteGroupUuid))
        return {};
    return candidate;
}

// The first loop sorts the records into removals still waiting, lost creations to link, new
// documents and changed ones. New documents are then added, changed ones merged, and linked ones
// marked for upload, all in one transaction. False means either an unknown group, with nothing
// touched, or a commit that failed.
bool RemoteDataStore::processNewOrModifiedDocuments(const QList<RemoteDocument> &documents)
{
    if (!verifyDocumentUpdateRelationships(documents))
        return false;
    SqlTransaction transaction(m_database);
    QElapsedTimer timer;
    timer.start();

    QList<RemoteDocument> newDocuments;
    QList<RemoteDocument> pendingRemoval;
    QList<ModifiedDocInfo> modified;
    QList<int> linkedIds;
    for (RemoteDocument record : documents) {
        // Local id 0 stands for a server uuid the library does not know; the branches below depend
        // on it.
        int localId = m_localToRemoteUuidMap.key(record.remoteUuid);
        // A document removed here must not come back while the server has yet to confirm the
        // removal. Its record still matters for the trash state, which the removal request needs.
        if (m_removedDocumentUuids.contains(record.remoteUuid)) {
            pendingRemoval.append(record);
            continue;
        }
        // This comes before the search for a local counterpart and before the record can count as
        // new; otherwise a document the user deleted would reappear as a new one.
        if (localId == 0 && removeServerCopyOfRemovedCreation(record)) {
            pendingRemoval.append(record);
            continue;
        }
        if (localId == 0) {
            // A document whose creation reached the server while the answer
            // was lost: it is linked, and its own values stay to be sent.
            if (const Document::Pointer local = unconfirmedLocalCounterpart(record)) {
                localId = localIdFromDocument(local);
                linkLocalServerDocumentIds(localId, record.remoteUuid, record.trashed);
                m_mergeDataMapper->recordVersion(localId, quint64(record.version));
                // The creation is now known to have succeeded, so the document no longer waits as
                // one that might have to be created again.
                m_unconfirmedCreations.remove(localId);
                // What differs from the server's copy is a local change
                // against the server's value.
                const QList<DocumentEnums::Field> differences
                        = serverFieldDifferences(uploadSnapshot(local), record.document);
                for (DocumentEnums::Field field : differences)
                    m_mergeDataMapper->recordBaseValue(
                            localId, field, record.document->fieldValue<QVariant>(field));
                if (!differences.isEmpty())
                    linkedIds.append(localId);
                continue;
            }
            // Any other document of that uuid stays the user's own: the
            // server's record comes in as a document of its own.
            const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
            // Two documents of the library must not share a uuid, since documentFromUuid() looks
            // documents up by it. The tie to the server is not affected: it goes by remoteUuid,
            // which the record keeps.
            if (!uuid.isEmpty() && documentFromUuid(uuid))
                record.document->setFieldValue(
                        DocumentEnums::UuidField,
                        Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithCurlyBrackets));
            newDocuments.append(record);
            continue;
        }
        // For a document already linked, a record with any other status is passed over whole, its
        // version and trash state included.
        if (record.status != RemoteEnums::ObjectModified)
            continue;
        m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        ModifiedDocInfo info;
        info.remote = record;
        info.local = documentFromLocalId(localId);
        if (!info.local) {
            LOG << "ASSERT: (document)";
            continue;
        }
        const bool localTrash = info.local->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        const bool serverTrash = record.trashed;
        // A move whose answer was lost and that the server holds is the
        // synced state: a local move back since then is a change to send.
        const bool syncedTrash = serverHoldsSentTrashState(record)
                ? serverTrash
                : m_documentMapper->getSyncTrashStatus(record.remoteUuid);
        // The synced state shows which side moved. Local true, server false, synced false: deleted
        // here, so the local state stays. Local false, server true, synced true: restored here, so
        // it stays too. Local true, server false, synced true: restored on the server, so the
        // server wins. Documents imported through the Zotero API follow the server in every case.
        info.keepLocalTrashState
                = info.local->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
                        != DocumentEnums::ZoteroApiImporter
                && ((localTrash && !serverTrash && !syncedTrash)
                    || (!localTrash && serverTrash && syncedTrash));
        modified.append(info);
    }

    processNewDocuments(newDocuments);
    LOG_VERBOSE << "processNewOrModifiedDocuments() - processing new and finding modified took"
                << timer.restart() << "ms";
    LOG_VERBOSE << "received" << modified.size() << "updated documents from server";

    // The batch stays open until endModificationBatch() below, so no return may be put between the
    // two.
    startModificationBatch();
    for (const ModifiedDocInfo &info : qAsConst(modified)) {
        // Lives for one turn of the loop, so what the merge writes is not recorded for upload. It
        // is gone by the time the linked documents are marked as modified, which is a change meant
        // for the server.
        const ApplyingServerChanges applying(this);
        const bool localTrash = info.local->fieldValue<bool>(DocumentEnums::DeletionPendingField);
        // Either way both documents enter the merge with the same trash flag, so the merge finds
        // no difference there to decide on or to report as a conflict.
        if (info.keepLocalTrashState)
            info.remote.document->setFieldValue(DocumentEnums::DeletionPendingField, localTrash);
        else
            info.local->setFieldValue(
                    DocumentEnums::DeletionPendingField,
                    info.remote.document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // Recorded also where the local state was kept. The gap between this row and the document
        // is what getTrashedDocumentsToSyncHelper() looks for: with synced false and local true,
        // the deletion goes out with a later upload.
        recordDownloadedTrashState(info.remote);
        mergeClientServerDocuments(info.remote.document, info.local);
    }
    // These documents are gone from the library, so there is nothing to merge, but their removal
    // must be asked for on the side of the trash where the server now has them.
    for (const RemoteDocument &record : qAsConst(pendingRemoval))
        recordDownloadedTrashState(record);
    // Linked documents keep their values: the next upload sends them.
    for (int localId : qAsConst(linkedIds))
        markDocumentAsModified(localId);
    endModificationBatch();
    LOG_VERBOSE << "processNewOrModifiedDocuments() - modifying documents locally took"
                << timer.elapsed() << "ms";
    return transaction.end();
}

void RemoteDataStore::processNewDocuments(const QList<RemoteDocument> &documents)
{
    // The hash gathers each group's documents so that a group gets them in one call. Its own order
    // is arbitrary, so the list beside it keeps the groups in the order in which the page first
    // names them.
    QHash<Group *, QList<Document::Pointer>> byGroup;
    QList<Group *> order;
    for (const RemoteDocument &record : documents) {
        Group *group = groupFromRemoteUuid(record.remoteGroupUuid);
        if (!byGroup.contains(group))
            order.append(group);
        byGroup[group].append(record.document);
    }
    for (Group *group : qAsConst(order))
        group->addDocuments(byGroup.value(group));
    // A second pass, because a document has a local id only once its group has added it, and the
    // link and the version are both stored under that id.
    for (const RemoteDocument &record : documents) {
        const int localId = localIdFromDocument(record.document);
        if (localId == 0) {
            LOG << "ASSERT: (localId)";
            continue;
        }
        linkLocalServerDocumentIds(localId, record.remoteUuid, record.trashed);
        m_mergeDataMapper->recordVersion(localId, quint64(record.version));
    }
}

bool RemoteDataStore::processTrashedDocuments(const QList<RemoteDocument> &documents)
{
    // A trashed document needs no path of its own: its record carries the trash state, and the
    // common path weighs that against the local and the synced one.
    return processNewOrModifiedDocuments(documents);
}

void RemoteDataStore::processRemovedDocuments(const QList<QString> &remoteUuids)
{
    QElapsedTimer timer;
    timer.start();
    QList<int> selected;
    for (const QString &uuid : remoteUuids) {
        // The user's own removal is still waiting here. Its row stays until
        // updateSyncedRemovedDocuments() takes it away with the server's answer.
        if (m_removedDocumentUuids.contains(uuid))
            continue;
        const int localId = m_localToRemoteUuidMap.key(uuid);
        // Passes over uuids the library does not know and documents that still count as created
        // here, so a deletion on the server does not take away a document that has yet to be sent.
        if (localId == 0 || documentStatus(localId) == RemoteEnums::ObjectCreated)
            continue;
        selected.append(localId);
    }
    QHash<Group *, QList<Document::Pointer>> byGroup;
    QList<Group *> order;
    QStringList purge;
    for (int localId : qAsConst(selected)) {
        const Document::Pointer document = documentFromLocalId(localId);
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        Group *group = document->group();
        if (!group) {
            LOG << "ASSERT: (document->group())";
            continue;
        }
        if (!byGroup.contains(group))
            order.append(group);
        byGroup[group].append(document);
        // Taken down before the groups remove the documents, because afterwards the local id no
        // longer leads to the server uuid.
        if (m_localToRemoteUuidMap.containsKey(localId))
            purge.append(m_localToRemoteUuidMap.value(localId));
        else
            LOG << "ASSERT: (m_localToRemoteUuidMap.containsKey(localId))";
    }
    LOG_VERBOSE << "marking for removal took" << timer.restart() << "ms";
    for (Group *group : qAsConst(order))
        group->removeDocuments(byGroup.value(group));
    LOG_VERBOSE << "removing from groups took" << timer.restart() << "ms";
    // Already gone on the server: nothing to send back.
    for (const QString &uuid : qAsConst(purge)) {
        m_removedDocumentUuids.remove(uuid);
        m_documentMapper->removeSyncInfoByRemoteUuid(uuid);
        dropUnconfirmedTrashMove(uuid);
    }
    LOG_VERBOSE << "removing remote id data took" << timer.elapsed() << "ms";
}

bool RemoteDataStore::mergeClientServerDocuments(Document::Pointer server, Document::Pointer local)
{
    const int documentId = localIdFromDocument(local);
    const bool merged = DocumentMerger(m_mergeDataMapper.data())
                                .merge(documentId, local, server)
                                .conflicts.isEmpty();
    // Follows the merge, so that a name list just taken over from the server counts as equal on
    // both sides and gets its parts as well.
    takeServerNameParts(documentId, server, local);
    return merged;
}

void RemoteDataStore::takeServerNameParts(int documentId, const Document::Pointer &server,
                                          const Document::Pointer &local)
{
    // A record without parts (of another program, or of names the rules
    // read right) leaves this machine's parts as they are; a list the
    // server holds otherwise than this machine keeps this machine's.
    const NameSpellings fromServer = server->nameSpellings();
    if (fromServer.isEmpty() || documentId == 0)
        return;
    // The changes are made on a copy of all the document's parts, so lists that are not touched
    // below keep theirs when the copy is set back.
    NameSpellings kept = local->nameSpellings();
    QVector<QPair<DocumentEnums::Field, QList<QStringList>>> changed;
    for (const DocumentMapper::ContributorField &entry : DocumentMapper::contributorFields()) {
        const QList<QStringList> people = local->fieldValue<QList<QStringList>>(entry.field);
        // The parts belong to the exact names, so they are taken over only where both documents
        // hold the same list, not empty, and the server has parts for that field.
        if (!fromServer.hasField(entry.field) || people.isEmpty()
            || people != server->fieldValue<QList<QStringList>>(entry.field))
            continue;
        const QVector<QVariantMap> parts = fromServer.partsOfList(entry.field, people);
        // Equal parts are left alone; without this test each merge would write the name rows again
        // for nothing.
        if (parts == kept.partsOfList(entry.field, people))
            continue;
        kept.setList(entry.field, people, parts);
        changed.append(qMakePair(entry.field, people));
    }
    if (changed.isEmpty())
        return;
    local->setNameSpellings(kept);
    // The names are the same: only their rows' parts are written anew.
    for (const auto &field : qAsConst(changed))
        saveDocumentModifications(field.first,
                                  {qMakePair(documentId, QVariant::fromValue(field.second))});
}

bool RemoteDataStore::updateSyncedDocumentConflicts()
{
    const int count = m_mergeDataMapper->countDocumentsWithConflicts();
    if (count <= 0)
        return false;
    LOG << count << "documents have conflicting changes on server and desktop";
    RemoteDataStoreDocumentConflictResolver resolver(this, m_mergeDataMapper.data(), this);
    emit conflictResolutionRequested(&resolver);
    // Counted again because the user may have settled some, all or none of the conflicts. With
    // nothing connected to the signal the count does not change and the answer is true.
    return m_mergeDataMapper->countDocumentsWithConflicts() > 0;
}

// Local document changes to the server

bool RemoteDataStore::canUploadDocument(const Document::Pointer &document) const
{
    // Takes a null document, so callers can pass the result of a lookup untested. Creations and
    // trash moves are filtered through here, which keeps documents imported through the Zotero API
    // out of both.
    if (!document || isZoteroApiImport(document))
        return false;
    Group *group = document->group();
    return group && group->canSyncDocuments() && group->hasValidRemoteUuid();
}

// Works on a separate document, which later edits do not reach: that is what lets an answer be
// compared with what was sent. The cut comes last and touches the copy, so the user's own texts
// keep their full length.
Document::Pointer RemoteDataStore::uploadSnapshot(const Document::Pointer &document) const
{
    const QHash<DocumentEnums::Field, QVariant> values = document->fields();
    const Document::Pointer snapshot
            = Document::create(document->fieldValue<QString>(DocumentEnums::UuidField));
    const QHash<DocumentEnums::Field, QVariant> defaults = snapshot->fields();
    // A new document starts with default values. Where the original lacks such a field, the
    // default is blanked; otherwise it would be uploaded, or show up as a difference, though the
    // user never set it.
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it) {
        if (!values.contains(it.key()))
            snapshot->setFieldValue(it.key(), QVariant());
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        snapshot->setFieldValue(it.key(), it.value());
    snapshot->setNameSpellings(document->nameSpellings());
    snapshot->truncateFields();
    return snapshot;
}

QList<DocumentEnums::Field> RemoteDataStore::serverFieldDifferences(const Document::Pointer &a,
                                                                    const Document::Pointer &b)
{
    const QHash<DocumentEnums::Field, QVariant> aValues = a->fields();
    const QHash<DocumentEnums::Field, QVariant> bValues = b->fields();
    QList<DocumentEnums::Field> differences;
    // Fields without a key in the server's format are skipped, so changes to purely local ones do
    // not cause an upload. A field that a document lacks is compared as an invalid QVariant.
    for (int f = DocumentEnums::ConfirmedField; f <= DocumentEnums::LastField; ++f) {
        const auto field = DocumentEnums::Field(f);
        if (OpenApiConversionUtils::userDocumentKeyOfField(field).isEmpty())
            continue;
        if (!Corvanta::valueEquals(aValues.value(field), bValues.value(field)))
            differences.append(field);
    }
    return differences;
}

QList<DocumentEnums::Field> RemoteDataStore::changedServerFields(int localId)
{
    QList<DocumentEnums::Field> fields;
    // A field has a base row from its first local change on, so the rows serve as the list of
    // changes. When they name only fields the server does not keep, the result is empty, and
    // getModifiedDocumentsToSync() then clears the document's modified mark.
    const MergeDataMapper::FieldValues base = m_mergeDataMapper->fetchBaseValues(localId);
    for (const auto &entry : base) {
        if (!OpenApiConversionUtils::userDocumentKeyOfField(entry.first).isEmpty())
            fields.append(entry.first);
    }
    return fields;
}

void RemoteDataStore::documentsDownloaded(const QString &groupUuid)
{
    // From now on getAddedDocumentsToSync() offers the group's unconfirmed creations again: any
    // the server already had would have been linked by the download.
    m_downloadedGroups.insert(groupUuid);
}

QList<RemoteDocument> RemoteDataStore::getAddedDocumentsToSync()
{
    QList<RemoteDocument> list;
    for (int localId : qAsConst(m_addedDocumentIds)) {
        const Document::Pointer document = documentFromId(localId);
        if (!canUploadDocument(document) || documentStatus(localId) != RemoteEnums::ObjectCreated)
            continue;
        RemoteDocument record = createRemoteDocument(localId);
        // Sent again only where the download could have linked the server's
        // copy, so that the server never holds it twice.
        if (m_unconfirmedCreations.contains(localId)
            && !m_downloadedGroups.contains(record.remoteGroupUuid))
            continue;
        // This is the live document, not a copy. addedDocumentSent() puts a snapshot in its place
        // just before the request leaves.
        record.document = document;
        list.append(record);
    }
    return list;
}

void RemoteDataStore::addedDocumentSent(RemoteDocument *document)
{
    // What is sent is the document as it is now, edits made since the step
    // read the batch included.
    if (document->document)
        document->document = uploadSnapshot(document->document);
    // Removed since its step read the batch: the request still goes out, so
    // the server's copy must go as that of any removed unconfirmed creation,
    // also when a crash cuts off the answer.
    if (document->document && document->localId != 0 && !documentFromId(document->localId)) {
        // The uuid comes from the snapshot, as the library no longer has the document. Group id 0
        // is stored when the group is gone too. The return keeps the local id, which now names
        // nothing, out of m_unconfirmedCreations.
        keepRemovedUnconfirmedCreation(
                document->document,
                m_groups.key(groupFromRemoteUuid(document->remoteGroupUuid), 0));
        return;
    }
    if (document->localId != 0)
        m_unconfirmedCreations.insert(document->localId);
}

// Records the server's answers to creations. Each record has its own transaction, so one that
// fails does not undo the others. The document is found by its own uuid rather than the local id
// in the record, since it may have been removed while the request was under way.
void RemoteDataStore::updateSyncedAddedDocuments(const QList<RemoteDocument> &documents)
{
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty() || !record.document) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        const QString uuid = record.document->fieldValue<QString>(DocumentEnums::UuidField);
        if (uuid.isEmpty()) {
            LOG << "ASSERT: (!uuid.isEmpty())";
            continue;
        }
        SqlTransaction transaction(m_database);
        const Document::Pointer document = documentFromUuid(uuid);
        const int localId = document ? localIdFromDocument(document) : 0;
        m_unconfirmedCreations.remove(record.localId);
        if (localId == 0) {
            // Removed while its creation was under way: the server's copy
            // goes too. Its row keeps no document id, as any removal's does:
            // the repair of a library drops rows naming missing documents.
            DocumentMapper::SyncData row;
            row.documentId = record.localId;
            row.groupId = m_groups.key(groupFromRemoteUuid(record.remoteGroupUuid), 0);
            row.status = RemoteEnums::ObjectRemoved;
            // The order matters: the row is made under the former local id, then gets the server
            // uuid by that id, and markAsRemoved(), also called with that id, comes last.
            m_documentMapper->saveSyncInfo(row);
            m_documentMapper->updateSyncStatus(record.localId, record.remoteUuid,
                                               RemoteEnums::ObjectRemoved);
            m_documentMapper->markAsRemoved(record.localId);
            m_removedDocumentUuids.insert(record.remoteUuid);
            // The server uuid is in the set by now, so this call just drops the note kept for the
            // lost answer and adds no second row.
            removeServerCopyOfRemovedCreation(record);
            transaction.end();
            scheduleSync();
            continue;
        }
        // The new copy is recorded as out of the trash. If the document was put in the trash here
        // meanwhile, its flag differs from the row and the move is sent like any other.
        linkLocalServerDocumentIds(localId, record.remoteUuid, false);
        m_mergeDataMapper->recordBaseFolders(localId, documentFolderIdList(document));
        // The server's copy starts without files, so the base is an empty list and any attachment
        // the document has here stands out against it.
        m_mergeDataMapper->recordBaseValue(localId, DocumentEnums::FilesField,
                                           QVariant::fromValue(QList<DocumentFile>()));
        if (record.version > 0)
            m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        // Edits made while the request was under way differ from what was
        // sent: what was sent is their base, and they go with the next sync.
        const QList<DocumentEnums::Field> edited
                = serverFieldDifferences(uploadSnapshot(document), record.document);
        for (DocumentEnums::Field field : edited)
            m_mergeDataMapper->recordBaseValue(localId, field,
                                               record.document->fieldValue<QVariant>(field));
        {
            const ApplyingServerChanges applying(this);
            // The service's record of when the document reached the library:
            // every machine shows that date.
            const QDateTime added
                    = record.document->fieldValue<QDateTime>(DocumentEnums::AddedField);
            // An answer without a valid date leaves the local one. The guard above keeps the new
            // date from being recorded as a change by the user.
            if (added.isValid())
                document->setFieldValue(DocumentEnums::AddedField, added);
        }
        if (!edited.isEmpty())
            markDocumentAsModified(localId);
        if (!transaction.end())
            LOG << "Recording the creation of a document failed";
    }
}

QList<RemoteDocument> RemoteDataStore::getModifiedDocumentsToSync()
{
    QList<RemoteDocument> list;
    // A copy, because markDocumentAsUnmodified() in the loop may take ids out of the set being
    // walked.
    const QSet<int> ids = m_modifiedDocumentIds;
    for (int localId : ids) {
        const Document::Pointer document = documentFromId(localId);
        // Changes of a document in the trash wait until it leaves the trash.
        if (!document || document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
            continue;
        if (!document->group() || !document->group()->canSyncDocuments()
            || !document->group()->hasValidRemoteUuid())
            continue;
        RemoteDocument record = createRemoteDocument(localId);
        if (record.remoteUuid.isEmpty())
            continue;
        const QList<DocumentEnums::Field> changed = changedServerFields(localId);
        if (changed.isEmpty()) {
            // Nothing the server keeps changed.
            SqlTransaction transaction(m_database);
            // The base of the file list stays, as attachments are tracked apart from the other
            // fields and may still wait to be sent.
            m_mergeDataMapper->clearBaseValues(localId, MergeDataMapper::AllFieldsExceptFiles);
            markDocumentAsUnmodified(localId);
            transaction.end();
            continue;
        }
        record.document = uploadSnapshot(document);
        record.version = qint64(m_mergeDataMapper->fetchVersion(localId));
        // Holds the changed fields alone. updateSyncedModifiedDocuments() later reads its keys to
        // tell which fields the request carried, so the payload must stay with the record until
        // then.
        record.payload = OpenApiConversionUtils::userDocumentChangesLocalToApi(
                record.document, record.remoteGroupUuid, changed);
        list.append(record);
    }
    return list;
}

void RemoteDataStore::updateSyncedModifiedDocuments(const QList<RemoteDocument> &documents)
{
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        const int localId = m_localToRemoteUuidMap.key(record.remoteUuid, 0);
        const Document::Pointer document = localId ? documentFromId(localId) : Document::Pointer();
        if (!document || !record.document)
            continue;
        SqlTransaction transaction(m_database);
        // A sent field whose value is still the one sent is synced; one
        // edited meanwhile keeps the sent value as its base. A field first
        // changed while the request was under way keeps its base.
        const Document::Pointer current = uploadSnapshot(document);
        const QList<DocumentEnums::Field> edited = serverFieldDifferences(current, record.document);
        const MergeDataMapper::FieldValues base = m_mergeDataMapper->fetchBaseValues(localId);
        bool pending = false;
        for (const auto &entry : base) {
            const DocumentEnums::Field field = entry.first;
            if (field == DocumentEnums::FilesField)
                continue;
            const QString key = OpenApiConversionUtils::userDocumentKeyOfField(field);
            // This field was not in the request, so its base still holds and the document stays
            // modified. Fields without a server key do not stop here: their base rows are cleared
            // below.
            if (!key.isEmpty() && !record.payload.contains(key)) {
                pending = true;
                continue;
            }
            // Say the base was "A" and "B" was sent. If the field still holds "B", its row goes
            // and the field is synced. If it holds "C" by now, the base becomes "B", and the next
            // sync sends "C" as a change against it.
            m_mergeDataMapper->clearBaseValue(localId, field);
            if (edited.contains(field)) {
                m_mergeDataMapper->recordBaseValue(localId, field,
                                                   record.document->fieldValue<QVariant>(field));
                pending = true;
            }
        }
        m_mergeDataMapper->recordBaseFolders(localId, documentFolderIdList(document));
        // An answer without a version leaves the earlier one in place, and the next upload goes
        // out with that.
        if (record.version > 0)
            m_mergeDataMapper->recordVersion(localId, quint64(record.version));
        if (pending)
            markDocumentAsModified(localId);
        else
            markDocumentAsUnmodified(localId);
        if (!transaction.end())
            LOG << "Recording the change of a document failed";
    }
}

QList<RemoteDocument> RemoteDataStore::getRemovedDocumentsToSync()
{
    QList<RemoteDocument> list;
    for (const QString &uuid : qAsConst(m_removedDocumentUuids)) {
        if (uuid.isEmpty()) {
            LOG << "ASSERT: (!remoteUuid.isEmpty())";
            continue;
        }
        RemoteDocument record;
        record.remoteUuid = uuid;
        record.status = RemoteEnums::ObjectRemoved;
        record.trashed = m_documentMapper->getSyncTrashStatus(uuid);
        const auto sent = m_unconfirmedTrashMoves.constFind(uuid);
        // If the row says false but a deletion was sent and not answered, the server may hold the
        // document in the trash. The record then goes out with trashed true and is flagged as
        // uncertain. Where both agree there is nothing to doubt.
        if (sent != m_unconfirmedTrashMoves.constEnd() && sent.value() != record.trashed) {
            // Asked first where the lost move put it, then on the other side.
            record.trashed = sent.value();
            record.trashStateUnconfirmed = true;
        }
        if (Group *group = m_groups.value(m_documentMapper->getGroupIdFromRemoteDocumentUuid(uuid)))
            record.remoteGroupUuid = group->remoteUuid();
        list.append(record);
    }
    return list;
}

void RemoteDataStore::updateSyncedRemovedDocuments(const QList<RemoteDocument> &documents)
{
    SqlTransaction transaction(m_database);
    // A confirmed removal clears all that still names the document: the waiting uuid, the sync row
    // and any open trash move. A uuid left in the set would be sent for removal again.
    for (const RemoteDocument &record : documents) {
        if (record.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (!remoteDocument.remoteUuid.isEmpty())";
            continue;
        }
        m_removedDocumentUuids.remove(record.remoteUuid);
        m_documentMapper->removeSyncInfoByRemoteUuid(record.remoteUuid);
        dropUnconfirmedTrashMove(record.remoteUuid);
    }
    transaction.end();
}

// The flag stands for the state the server holds now, not for the one wanted. With false, it takes
// rows out of the server's trash whose documents are in the trash here, to be deleted; with true,
// rows in the server's trash whose documents are out of it here, to be restored.
void RemoteDataStore::getTrashedDocumentsToSyncHelper(QList<RemoteDocument> &list, bool untrash)
{
    // Deleted here while the server's copy is out of the trash, or restored
    // here while it is still in it.
    const QVector<DocumentMapper::SyncData> rows = m_documentMapper->getSyncedByServerTrash(untrash);
    for (const DocumentMapper::SyncData &row : rows) {
        if (row.remoteUuid.isEmpty())
            continue;
        const Document::Pointer document = documentFromId(row.documentId);
        // Its own trash state first: it rules out nearly every row.
        if (!document || document->fieldValue<bool>(DocumentEnums::DeletionPendingField) == untrash
            || !canUploadDocument(document))
            continue;
        RemoteDocument record;
        record.localId = row.documentId;
        record.remoteUuid = row.remoteUuid;
        record.remoteGroupUuid = document->group()->remoteUuid();
        // Tells where the server has the document before the move, so it is the opposite of the
        // document's state here.
        record.trashed = untrash;
        record.status = RemoteEnums::ObjectModified;
        list.append(record);
    }
}

QList<RemoteDocument> RemoteDataStore::getTrashedDocumentsToSync()
{
    QList<RemoteDocument> list;
    getTrashedDocumentsToSyncHelper(list, false);
    return list;
}

QList<RemoteDocument> RemoteDataStore::getUntrashedDocumentsToSync()
{
    QList<RemoteDocument> list;
    getTrashedDocumentsToSyncHelper(list, true);
    return list;
}

void RemoteDataStore::updateSyncedTrashedDocumentsHelper(const QList<RemoteDocument> &list,
                                                         bool inTrash)
{
    SqlTransaction transaction(m_database);
    for (const RemoteDocument &record : list) {
        m_documentMapper->updateSyncTrashStatus(record.remoteUuid, inTrash);
        // A later move sent meanwhile stays unconfirmed.
        if (m_unconfirmedTrashMoves.value(record.remoteUuid, !inTrash) == inTrash)
            dropUnconfirmedTrashMove(record.remoteUuid);
    }
    transaction.end();
}

void RemoteDataStore::updateSyncedTrashedDocuments(const QList<RemoteDocument> &documents)
{
    updateSyncedTrashedDocumentsHelper(documents, true);
}

void RemoteDataStore::updateSyncedUntrashedDocuments(const QList<RemoteDocument> &documents)
{
    updateSyncedTrashedDocumentsHelper(documents, false);
}
