/*
 * Rebuilds the download, upload and unlink lists of one group without a web request. start()
 * empties the lists, collects the ids of the group's documents that have files, and hands over to
 * prepareNextSlice(), which works through them a slice at a time. Each document found goes through
 * prepareFileSyncQueue(), which puts an attachment into at most one list. m_documentIds and
 * m_nextDocument carry the place reached from one turn to the next, so the driver must not hear
 * actionDone() before the last slice has run.
 */
#include "data/sync/PrepareFileSyncQueueSyncAction.h"

#include "data/DocumentFile.h"
#include "data/DocumentFileDatabaseOperations.h"
#include "data/Group.h"
#include "data/sync/DocumentRemoteIdMapper.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "shared/log/ApplicationLog.h"

// Only stores what it is given; the work begins in start(). The files processor is shared, while
// the other collaborators are plain pointers that must stay valid until the last slice has run.
PrepareFileSyncQueueSyncAction::PrepareFileSyncQueueSyncAction(
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        DocumentRemoteIdMapper *documentRemoteIdMapper,
        DocumentFileDatabaseOperations *documentFileDatabaseOperations,
        GroupsSyncProcessor *groupsSyncProcessor, SyncDriver *driver, const QString &groupUuid)
    : SyncAction(driver, driver, SynchronizeJob::PrepareFiles)
    , m_filesSyncProcessor(filesSyncProcessor)
    , m_documentRemoteIdMapper(documentRemoteIdMapper)
    , m_documentFileDatabaseOperations(documentFileDatabaseOperations)
    , m_groupsSyncProcessor(groupsSyncProcessor)
    , m_groupUuid(groupUuid)
{ }

void PrepareFileSyncQueueSyncAction::start()
{
    // Entries of an earlier sync are not carried over: the documents' state
    // finds again what is still to do.
    m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::DownloadList);
    m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::UploadList);
    m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::UnlinkList);

    Group *group = m_groupsSyncProcessor->groupFromRemoteUuid(m_groupUuid);
    // Removed from the library since the groups step: nothing to prepare.
    if (!group) {
        driver()->actionDone(this);
        return;
    }
    // The database is asked by the group's local id, which the remote record holds; m_groupUuid
    // served only to find the group.
    const RemoteGroup remoteGroup = m_groupsSyncProcessor->remoteGroupFromGroup(group);
    m_groupName = group->name();
    m_documentIds
            = m_documentFileDatabaseOperations->documentsWithFilesInGroup(remoteGroup.localId);
    m_nextDocument = 0;
    prepareNextSlice();
}

// A large library's documents take tens of milliseconds: the thread (the
// window's) gets a turn between slices. A document removed meanwhile is
// passed over.
void PrepareFileSyncQueueSyncAction::prepareNextSlice()
{
    // With 2500 documents and 1000 per turn the slices end at 1000, 2000 and 2500, and the first
    // two queue another turn. setDocumentsPerTurn() keeps the step at 1 or more, so each turn
    // moves on. Without documents the end is 0 and the action finishes at once.
    const int end = qMin(m_documentIds.size(), m_nextDocument + m_documentsPerTurn);
    for (; m_nextDocument < end; ++m_nextDocument) {
        const Document::Pointer document
                = m_documentFileDatabaseOperations->documentFromId(m_documentIds.at(m_nextDocument));
        if (document)
            prepareFileSyncQueue(document);
    }
    if (m_nextDocument < m_documentIds.size()) {
        // Queued, not called directly, so that the event loop handles other events first. Qt drops
        // the call if this action is destroyed before its turn.
        QMetaObject::invokeMethod(this, &PrepareFileSyncQueueSyncAction::prepareNextSlice,
                                  Qt::QueuedConnection);
        return;
    }

    // Counted after the last slice, so the numbers cover the whole lists; a group with nothing to
    // transfer leaves no log line.
    const int uploads = m_filesSyncProcessor->filesToUpload().size();
    const int downloads = m_filesSyncProcessor->filesToDownload().size();
    const int unlinks = m_filesSyncProcessor->filesToUnlink().size();
    if (uploads + downloads + unlinks > 0) {
        LOG << "Group:" << m_groupName << "Uploading:" << uploads << "Downloading:" << downloads
            << "Removing:" << unlinks << "Examined:" << m_documentIds.size() << "documents";
    }
    m_documentIds.clear();
    // The last statement: no member is touched once the driver has been told.
    driver()->actionDone(this);
}

// Appends to the lists without clearing them, which start() has done before. A document without a
// server id, or in a group that may not sync files, adds nothing and keeps its attachments as they
// are.
void PrepareFileSyncQueueSyncAction::prepareFileSyncQueue(const Document::Pointer &document)
{
    if (!document) {
        LOG << "ASSERT: (document)";
        return;
    }
    const QString documentUuid = m_documentRemoteIdMapper->remoteUuidFromDocument(document);
    if (documentUuid.isEmpty())
        return;
    Group *group = document->group();
    if (!group || !group->canSyncFiles())
        return;
    // The group's own id: its whole record (every folder) is not needed here.
    const QString groupUuid = group->remoteUuid();

    // An attachment unlinked before it ever reached the server has nothing
    // to delete there: it leaves the document.
    const QList<DocumentFile> files = document->files();
    QList<DocumentFile> kept;
    for (const DocumentFile &file : files) {
        if (!file.isUnlinked() || !file.remoteFileUuid().isEmpty())
            kept.append(file);
    }
    // Written back only when something was dropped, so a document with nothing to clean up is not
    // modified by this step.
    if (kept.size() != files.size())
        document->setFiles(kept);

    for (const DocumentFile &file : qAsConst(kept)) {
        RemoteFile entry;
        entry.setRemoteDocumentUuid(documentUuid);
        entry.document = document;
        entry.setRemoteDocumentGroupUuid(groupUuid);
        entry.hash = file.hash();
        entry.setRemoteFileUuid(file.remoteFileUuid());
        entry.setCatalogDocumentId(file.catalogDocumentId());

        // Tested before the file states and the transfer policy: a removal the user's document
        // already shows goes out whatever the policy says. The filter above guarantees that such a
        // file has a server id here.
        if (file.isUnlinked()) {
            m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::UnlinkList, entry);
            continue;
        }
        // A file present locally is never a download, hence the continue at the end of this
        // branch. If uploads are allowed, one without a server id is queued for upload and one
        // with an id is left alone. If they are not, a copy on the server may go to the unlink
        // list, provided shouldRemoveFile() agrees.
        if (file.localFileState() == DocumentFile::Set) {
            if (m_filesSyncProcessor->shouldTransferFiles(document,
                                                          FilesSyncProcessor::UploadAttachments)) {
                if (!file.remoteFileUuid().isEmpty())
                    continue;
                if (file.localFileState() != DocumentFile::Set) {
                    LOG << "ASSERT: (file.localFileState() == DocumentFile::Set)";
                    continue;
                }
                // Only an upload needs the local path; entries for the other two lists go without
                // it.
                entry.url = file.localFile();
                m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::UploadList, entry);
            } else if (file.remoteFileState() == DocumentFile::Set
                       && m_filesSyncProcessor->shouldRemoveFile(document, &file)) {
                m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::UnlinkList, entry);
            }
            continue;
        }
        // Reached only without a local file. All three conditions must hold: the server has the
        // file, its download is not restricted, and the policy allows downloads for this document.
        if (file.remoteFileState() == DocumentFile::Set && !file.isDownloadRestricted()
            && m_filesSyncProcessor->shouldTransferFiles(document,
                                                         FilesSyncProcessor::DownloadAttachments))
            m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::DownloadList, entry);
    }
}

#include "moc_PrepareFileSyncQueueSyncAction.cpp"
