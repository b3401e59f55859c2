/*
 * Sends a delete for every entry of the processor's unlink list, then waits for the proxy's
 * signals. Both outcomes meet in entryAnswered, which shortens the shared list, and finding it
 * empty ends the step. On success the document's attachments are rewritten first.
 */
#include "data/sync/UnlinkFilesSyncAction.h"

#include "data/sync/DocumentRemoteIdMapper.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"

UnlinkFilesSyncAction::UnlinkFilesSyncAction(
        RemoteFilesProxy *proxy, const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        DocumentRemoteIdMapper *documentRemoteIdMapper, SyncDriver *driver)
    : SyncAction(driver, driver, SynchronizeJob::UnlinkFiles)
    , m_filesSyncProcessor(filesSyncProcessor)
    , m_proxy(proxy)
    , m_documentRemoteIdMapper(documentRemoteIdMapper)
{
    connect(m_proxy, &RemoteFilesProxy::unlinked, this, &UnlinkFilesSyncAction::fileUnlinked);
    connect(m_proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::unlinkFailed), this,
            &UnlinkFilesSyncAction::fileUnlinkFailed);
}

void UnlinkFilesSyncAction::start()
{
    unlinkFiles();
}

void UnlinkFilesSyncAction::unlinkFiles()
{
    // The loop runs over its own copy, so an answer that shortens the processor's list cannot
    // disturb it.
    const QList<RemoteFile> files = m_filesSyncProcessor->filesToUnlink();
    // With nothing to delete no answer would ever arrive, so the step has to end here.
    if (files.isEmpty()) {
        driver()->actionDone(this);
        return;
    }
    for (const RemoteFile &file : files)
        m_proxy->unlink(file);
}

void UnlinkFilesSyncAction::fileUnlinked(const RemoteFile &file)
{
    const Document::Pointer document
            = m_documentRemoteIdMapper->documentFromRemoteUuid(file.remoteDocumentUuid());
    // Deleted here after its unlink was queued: nothing to update, but the
    // entry is answered all the same.
    if (document) {
        document->unsetSyncedFileId(file.remoteFileUuid());
        const bool uploadAllowed = m_filesSyncProcessor->shouldTransferFiles(
                document, FilesSyncProcessor::UploadAttachments);
        const QList<DocumentFile> files = document->files();
        QList<DocumentFile> kept;
        for (const DocumentFile &attachment : files) {
            // Matching goes by content hash. Where uploads are allowed for the document, a match
            // leaves it; otherwise it stays as a local file with an empty server id. With hashes
            // A, B, A and an answer for A, the first case keeps only B, the second all three.
            if (attachment.hash() != file.hash) {
                kept.append(attachment);
                continue;
            }
            if (uploadAllowed)
                continue;
            DocumentFile localOnly = attachment;
            localOnly.setRemoteFileUuid(QString());
            kept.append(localOnly);
        }
        document->setFiles(kept);
    } else {
        LOG << "Unlinked file" << file.remoteFileUuid() << "of a document no longer here";
    }
    entryAnswered(file);
}

void UnlinkFilesSyncAction::fileUnlinkFailed(const RemoteFile &file, const ApiError &error)
{
    Q_UNUSED(error)
    entryAnswered(file);
}

void UnlinkFilesSyncAction::entryAnswered(const RemoteFile &file)
{
    // The removal has to precede the check, or the last answer would still see its own entry and
    // the step would not end.
    m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::UnlinkList, file);
    if (m_filesSyncProcessor->filesToUnlink().isEmpty())
        driver()->actionDone(this);
}

#include "moc_UnlinkFilesSyncAction.cpp"
