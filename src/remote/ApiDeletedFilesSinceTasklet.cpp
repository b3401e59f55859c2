/*
 * Walks the server's list of deleted files for one group and applies each page to the sync queues
 * and the local library. run() resets the walk's state, then getFilesListResult() handles a page
 * and asks for the next one, using the last id as marker, until an empty page ends the walk. Only
 * then is the new sync token stored, so a walk that fails starts again from the old token.
 * setParameters() must come first, as run() uses the processor and the token mapper without a null
 * check.
 */
#include "remote/ApiDeletedFilesSinceTasklet.h"

#include "data/DocumentFileDatabaseOperations.h"
#include "data/sync/FilesSyncProcessor.h"
#include "remote/OApiRequestFiles.h"

namespace {
const int deletedFilesPageSize = 100;
}

ApiDeletedFilesSinceTasklet::ApiDeletedFilesSinceTasklet(QObject *parent)
    : ApiFilesTasklet(parent)
{
    // Queued connections copy their arguments through the meta-type system, which has to know
    // these types by name.
    qRegisterMetaType<OApiFilesMetadataResultList>("OApiFilesMetadataResultList");
    qRegisterMetaType<OApiFileMetadata>("OApiFileMetadata");
    connect(this, &ApiDeletedFilesSinceTasklet::getFilesDeletedSinceSuccess, this,
            &ApiDeletedFilesSinceTasklet::emitTaskFinished);
    connect(this, &ApiDeletedFilesSinceTasklet::getFilesDeletedSinceFailed, this,
            &ApiDeletedFilesSinceTasklet::emitTaskFinished);
}

void ApiDeletedFilesSinceTasklet::setParameters(
        const RemoteGroup &group, DocumentFileDatabaseOperations *localDataStore,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        SyncTokenMapper::Pointer syncTokenMapper)
{
    m_group = group;
    m_localDataStore = localDataStore;
    m_filesSyncProcessor = filesSyncProcessor;
    m_syncTokenMapper = syncTokenMapper;
}

void ApiDeletedFilesSinceTasklet::run()
{
    m_processed = 0;
    m_total = 0;
    m_pendingUnlinks.clear();
    // A snapshot keyed by file id, taken once per run, so that each listed record can be matched
    // without searching the list.
    for (const RemoteFile &file : m_filesSyncProcessor->filesToUnlink())
        m_pendingUnlinks.insert(file.remoteFileUuid(), file);
    // An empty m_date marks the next page as the first one of the walk.
    m_date.clear();
    m_seenMarkers.clear();
    processFirstPage();
}

void ApiDeletedFilesSinceTasklet::processFirstPage()
{
    // Read once and kept in m_token, so that every page of the walk asks with the same starting
    // point.
    m_token = m_syncTokenMapper->lastSyncToken(m_group.localId, SyncTokenMapper::FilesDeleted);
    nextPageGetFilesList(m_group.remoteUuid, m_token.token, QString(), deletedFilesPageSize);
}

void ApiDeletedFilesSinceTasklet::nextPageGetFilesList(const QString &groupId, const QString &since,
                                                       const QString &marker, int limit)
{
    OApiRequestFiles *request = createFilesApiEngine();
    // This runs once per page; the unique connection keeps a page from being handled twice if the
    // same request object comes back.
    connect(request, &OApiRequestFiles::getFilesListResult, this,
            &ApiDeletedFilesSinceTasklet::getFilesListResult, Qt::UniqueConnection);
    connect(request, &OApiRequestFiles::getFilesListFailed, this,
            &ApiDeletedFilesSinceTasklet::getFilesListFailed, Qt::UniqueConnection);
    request->getFilesList(QString(), groupId, QString(), since, true, QString(), limit, marker);
}

void ApiDeletedFilesSinceTasklet::getFilesListResult(OApiFilesMetadataResultList result,
                                                     ApiRequest::ReplyHeaders replyHeaders)
{
    // Nothing of a page given before is applied again; the token stays.
    if (!result.isEmpty() && m_seenMarkers.repeats(result.last().id())) {
        emit getFilesDeletedSinceFailed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    if (m_date.isEmpty()) {
        // The first page's date is kept, not the last one's: a file deleted while later pages are
        // being fetched then falls after the stored token and is listed by the next sync.
        m_date = QString::fromLatin1(
                replyHeaders.value(Corvanta::CaseInsensitiveString("date")).toByteArray());
        m_processed = 0;
        m_total = 0;
    }
    m_processed += result.size();
    // The full count is not known beforehand, so the total grows with the pages: after pages of
    // 100 and 40 records progress reports 140 of 140.
    m_total += result.size();
    emit progressChanged(m_processed, m_total);

    // A queued download of a file deleted on the server would only fail
    // later with 404.
    QHash<QString, RemoteFile> downloads;
    for (const RemoteFile &file : m_filesSyncProcessor->filesToDownload()) {
        if (!file.remoteFileUuid().isEmpty())
            downloads.insert(file.remoteFileUuid(), file);
    }

    QString marker;
    for (const OApiFileMetadata &record : result) {
        const QString id = record.id();
        // Set before the continue below can skip the rest, so the marker ends as the last id of
        // the page even when that record is not removed locally.
        marker = id;
        const auto download = downloads.constFind(id);
        if (download != downloads.constEnd())
            m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::DownloadList, *download);
        const auto pending = m_pendingUnlinks.constFind(id);
        // The server has already deleted this file, so its waiting unlink has nothing left to do
        // and leaves the lists.
        if (pending != m_pendingUnlinks.constEnd()) {
            RemoteFile file;
            file.setRemoteFileUuid(id);
            file.setRemoteDocumentUuid(pending->remoteDocumentUuid());
            file.hash = pending->hash;
            const bool transfers = m_filesSyncProcessor->shouldTransferFiles(
                    pending->document, FilesSyncProcessor::UploadAttachments);
            m_filesSyncProcessor->removeFileFromAllLists(file);
            // When attachments are not transferred for this document, the local file stays
            // although the server's is gone.
            if (!transfers)
                continue;
        }
        m_localDataStore->removeDocumentFile(id);
    }

    // A short page does not end the walk, only an empty one does: 140 records in pages of 100 and
    // 40 take three requests.
    if (!result.isEmpty()) {
        nextPageGetFilesList(m_group.remoteUuid, m_token.token, marker, deletedFilesPageSize);
        return;
    }
    m_syncTokenMapper->setSyncTokenFromDateHeader(m_group.localId, SyncTokenMapper::FilesDeleted,
                                                  m_date);
    emit getFilesDeletedSinceSuccess();
}

void ApiDeletedFilesSinceTasklet::getFilesListFailed(ApiError apiError)
{
    emit getFilesDeletedSinceFailed(apiError);
}

#include "moc_ApiDeletedFilesSinceTasklet.cpp"
