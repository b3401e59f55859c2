/*
 * Uploads files in sequence: uploadNextFile sends the first entry that may go, and the proxy's
 * answer takes it off the list and normally calls uploadNextFile again. The processor's upload
 * list drives this loop, so an entry left on it would be picked again. Answers that arrive while
 * the step is not in progress start no further upload.
 */
#include "data/sync/UploadFilesSyncAction.h"

#include "data/sync/FileTransferError.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"

UploadFilesSyncAction::UploadFilesSyncAction(
        RemoteFilesProxy *proxy, const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        DocumentRemoteIdMapper *documentRemoteIdMapper, GroupsSyncProcessor *groupsSyncProcessor,
        SyncDriver *driver)
    : SyncAction(driver, driver, SynchronizeJob::UploadFiles)
    , m_filesSyncProcessor(filesSyncProcessor)
    , m_proxy(proxy)
    , m_groupsSyncProcessor(groupsSyncProcessor)
{
    Q_UNUSED(documentRemoteIdMapper)
    connect(m_proxy, &RemoteFilesProxy::dataSent, this, [this](qint64 sent, qint64 total) {
        // The connection lasts as long as the action, so byte counts are passed on only while this
        // step runs.
        if (inProgress())
            this->driver()->dataSent(sent, total);
    });
    connect(m_proxy, &RemoteFilesProxy::uploaded, this, &UploadFilesSyncAction::fileUploaded);
    connect(m_proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::uploadFailed), this,
            &UploadFilesSyncAction::fileUploadFailed);
}

void UploadFilesSyncAction::start()
{
    uploadNextFile();
}

void UploadFilesSyncAction::uploadNextFile()
{
    const SynchronizeJob::Pointer job = driver()->syncJob();
    // A cancelled or missing job empties the list; the loop below then finds nothing and reports
    // the step as done, not failed.
    if (!job || job->isCanceled())
        m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::UploadList);
    if (job) {
        const int completed = job->currentActionCompleted();
        // The total is rebuilt from the finished count plus what is still listed: 3 done and 4
        // left give 7. Entries skipped below raise no count, so they drop out of the total at the
        // next call.
        job->setCurrentActionProgress(completed,
                                      completed + m_filesSyncProcessor->filesToUpload().size());
    }
    // Passes over entries that may not be sent until one upload starts or the list runs out. The
    // list is read afresh each round because the round before shortened it.
    forever
    {
        const QList<RemoteFile> files = m_filesSyncProcessor->filesToUpload();
        if (files.isEmpty()) {
            driver()->actionDone(this);
            return;
        }
        if (!inProgress())
            return;
        m_uploadingFile = files.first();
        const Document::Pointer document = m_uploadingFile.document;
        if (document
            && m_filesSyncProcessor->shouldTransferFiles(document,
                                                         FilesSyncProcessor::UploadAttachments)) {
            if (m_uploadingFile.url.isEmpty()) {
                // Entries come with their local file; one without cannot be
                // sent and is dropped so the step still ends.
                LOG << "ASSERT: (!m_uploadingFile.url.isEmpty())";
            } else {
                m_uploadingFile.setRemoteDocumentGroupUuid(
                        m_groupsSyncProcessor->remoteGroupFromGroup(document->group()).remoteUuid);
                m_proxy->upload(m_uploadingFile);
                // The entry stays listed while its upload runs; the slot that receives the answer
                // takes it off.
                return;
            }
        }
        m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::UploadList, m_uploadingFile);
    }
}

void UploadFilesSyncAction::fileUploaded(const RemoteFile &file)
{
    if (!inProgress())
        return;
    if (const SynchronizeJob::Pointer job = driver()->syncJob())
        job->incrementCurrentActionProgress(1);
    if (const Document::Pointer document = file.document) {
        const QList<DocumentFile> files = document->files();
        QList<DocumentFile> updated;
        for (const DocumentFile &attachment : files) {
            // For hashes A, B, A and an uploaded A, the first and third attachments get the new
            // server id and B passes through, all in their old order.
            if (attachment.hash() != file.hash) {
                updated.append(attachment);
                continue;
            }
            DocumentFile uploaded = attachment.clone();
            uploaded.setRemoteFileUuid(file.remoteFileUuid());
            uploaded.setUnlinked(false);
            updated.append(uploaded);
        }
        document->setFiles(updated);
    }
    // Takes off the entry as it was sent, not the answered copy, which carries the new server id.
    m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::UploadList, m_uploadingFile);
    uploadNextFile();
}

void UploadFilesSyncAction::fileUploadFailed(const RemoteFile &file, const ApiError &error)
{
    // Removed before the progress check, so a failure that arrives late still drops its entry.
    m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::UploadList, m_uploadingFile);
    if (!inProgress())
        return;
    const SynchronizeJob::Pointer job = driver()->syncJob();
    if (job)
        job->incrementCurrentActionProgress(1);
    const ApiError judged = fileTransferError(error);
    // The choice rests on the error as fileTransferError returns it, not on the one the proxy
    // delivered.
    switch (judged.errorType()) {
    case ApiError::ClientResourceNotFound:
    case ApiError::ClientFileContentChanged:
    case ApiError::OverQuota:
    case ApiError::FileSizeLimitExceeded:
    case ApiError::ServiceUnavailable:
        m_filesSyncProcessor->reportFileUploadFailed(file, judged);
        if (job)
            uploadNextFile();
        return;
    default:
        // The next file is not started here, so the entries still listed stay unsent by this call.
        driver()->actionFailed(this, judged);
        return;
    }
}

#include "moc_UploadFilesSyncAction.cpp"
