/*
 * Works off the download list as a chain of asynchronous steps. start() enters downloadNextFile(),
 * which hands one entry to the proxy and returns; the proxy's success or failure signal takes that
 * entry off the list and calls downloadNextFile() again, until the list is empty and the driver is
 * told that the action is done. The list itself lives in the files processor, while
 * m_downloadingFile remembers the entry whose answer is awaited. Both signal handlers do nothing
 * unless the action is in progress.
 */
#include "data/sync/DownloadFilesSyncAction.h"

#include <QDir>

#include "data/sync/FileTransferError.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncErrorHandler.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"

DownloadFilesSyncAction::DownloadFilesSyncAction(
        RemoteFilesProxy *proxy, const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        SyncErrorHandler *errorHandler, SyncDriver *driver)
    : SyncAction(driver, driver, SynchronizeJob::DownloadFiles)
    , m_filesSyncProcessor(filesSyncProcessor)
    , m_proxy(proxy)
    , m_errorHandler(errorHandler)
{
    // The proxy comes from outside and may emit while this action is not running, so byte counts
    // reach the driver only while it is in progress.
    connect(m_proxy, &RemoteFilesProxy::dataFetched, this, [this](qint64 received, qint64 total) {
        if (inProgress())
            this->driver()->dataFetched(received, total);
    });
    connect(m_proxy, &RemoteFilesProxy::got, this, &DownloadFilesSyncAction::fileDownloaded);
    connect(m_proxy, qOverload<RemoteFile, ApiError>(&RemoteFilesProxy::getFailed), this,
            &DownloadFilesSyncAction::fileDownloadFailed);
}

void DownloadFilesSyncAction::start()
{
    const QList<RemoteFile> files = m_filesSyncProcessor->filesToDownload();
    for (const RemoteFile &file : files) {
        LOG_VERBOSE << "DownloadFilesSyncAction::downloadNextFile(): "
                    << " docUuid: " << file.remoteDocumentUuid()
                    << " fileUuid: " << file.remoteFileUuid();
    }
    downloadNextFile();
}

void DownloadFilesSyncAction::downloadNextFile()
{
    // Without a job, or once it is cancelled, the list is emptied first. The loop below then finds
    // nothing and ends the action in the usual way instead of starting another transfer.
    const SynchronizeJob::Pointer job = driver()->syncJob();
    if (!job || job->isCanceled())
        m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::DownloadList);
    if (job) {
        // The total is worked out anew on each call: with 3 completed and 2 still listed it is 5.
        // Entries dropped without a transfer are not counted as completed, so the total shrinks by
        // them on the next call.
        const int completed = job->currentActionCompleted();
        job->setCurrentActionProgress(completed,
                                      completed + m_filesSyncProcessor->filesToDownload().size());
    }
    forever
    {
        const QList<RemoteFile> files = m_filesSyncProcessor->filesToDownload();
        if (files.isEmpty()) {
            driver()->actionDone(this);
            return;
        }
        if (!inProgress())
            return;
        m_downloadingFile = files.first();
        const Document::Pointer document = m_downloadingFile.document;
        if (!document) {
            LOG << "Remote file to download has no document"
                << m_downloadingFile.remoteDocumentUuid();
            // The entry has to leave the list before the loop goes round, or first() would return
            // it again without end. The same holds for the removal at the end of the loop.
            m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::DownloadList,
                                                     m_downloadingFile);
            continue;
        }
        if (m_filesSyncProcessor->shouldTransferFiles(document,
                                                      FilesSyncProcessor::DownloadAttachments)) {
            // The loop is left here with the entry still listed; fileDownloaded() or
            // fileDownloadFailed() removes it and carries on.
            m_proxy->get(m_downloadingFile, QDir(Locations::downloadLocation()));
            return;
        }
        m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::DownloadList,
                                                 m_downloadingFile);
    }
}

void DownloadFilesSyncAction::fileDownloaded(const RemoteFile &file)
{
    LOG_VERBOSE << "DownloadFilesSyncAction::fileDownloaded: " << file.hash
                << file.remoteFileUuid();
    if (!inProgress())
        return;
    if (const SynchronizeJob::Pointer job = driver()->syncJob())
        job->incrementCurrentActionProgress(1);
    // This must come before the search for entries of the same content below, which would
    // otherwise find this very entry and serve it again and again.
    m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::DownloadList, m_downloadingFile);

    if (const Document::Pointer document = m_downloadingFile.document) {
        QList<DocumentFile> files = document->files();
        int found = -1;
        for (int i = 0; i < files.size() && found < 0; ++i) {
            if (files.at(i).hash() == file.hash)
                found = i;
        }
        // An attachment removed while it was downloaded stays removed: an
        // attachment without a hash would stand for no file at all.
        if (found >= 0) {
            // The list is a copy, so the change takes effect only through setFiles(). The
            // attachment moves to the end: with A, B, C attached and B downloaded, the document
            // gets A, C, B.
            DocumentFile attachment = files.takeAt(found);
            attachment.setLocalFile(file.url);
            files.append(attachment);
            document->setFiles(files);
        } else {
            LOG << "Downloaded file" << file.hash << "is no longer attached to its document";
        }
    }

    // Every other entry of the same content gets the same file, without a
    // second transfer.
    const QList<RemoteFile> pending = m_filesSyncProcessor->filesToDownload();
    for (const RemoteFile &other : pending) {
        if (other.hash != file.hash)
            continue;
        m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::DownloadList, other);
        // The nested call removes and updates whatever m_downloadingFile names, so it is set
        // first. Each nested call takes one entry off the list, and only the innermost one, which
        // finds no further match, goes on to downloadNextFile().
        m_downloadingFile = other;
        RemoteFile served = other;
        served.url = file.url;
        fileDownloaded(served);
        return;
    }
    downloadNextFile();
}

void DownloadFilesSyncAction::fileDownloadFailed(const RemoteFile &file, const ApiError &error)
{
    Q_UNUSED(file)
    LOG << "file download failed" << error.errorMessage();
    if (!inProgress())
        return;
    // A failed file counts as completed too, so that the progress can still reach its total.
    if (const SynchronizeJob::Pointer job = driver()->syncJob())
        job->incrementCurrentActionProgress(1);
    // An answer of 503 or 504 becomes ServiceUnavailable here and drops the whole list; an answer
    // of 500 keeps the type it came with.
    const ApiError judged = fileTransferError(error);
    if (judged.errorType() == ApiError::ServiceUnavailable) {
        if (m_errorHandler)
            m_errorHandler->reportNonFatalError(SyncError(SynchronizeJob::DownloadFiles, judged));
        m_filesSyncProcessor->removeAllFilesFromList(FilesSyncProcessor::DownloadList);
    } else {
        m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::DownloadList,
                                                 m_downloadingFile);
    }
    downloadNextFile();
}

#include "moc_DownloadFilesSyncAction.cpp"
