#include "remote/ApiAddedFilesSinceTasklet.h"

#include "data/DocumentFile.h"
#include "data/DocumentFileDatabaseOperations.h"
#include "data/sync/FilesSyncProcessor.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "remote/OApiRequestFiles.h"
#include "shared/log/ApplicationLog.h"

namespace {
const int filesPageSize = 100;
}

ApiAddedFilesSinceTasklet::ApiAddedFilesSinceTasklet(QObject *parent)
    : ApiFilesTasklet(parent)
{
    qRegisterMetaType<OApiFilesMetadataResultList>("OApiFilesMetadataResultList");
    qRegisterMetaType<OApiFileMetadata>("OApiFileMetadata");
    connect(this, &ApiAddedFilesSinceTasklet::getFilesAddedSinceSuccess, this,
            &ApiAddedFilesSinceTasklet::emitTaskFinished);
    connect(this, &ApiAddedFilesSinceTasklet::getFilesAddedSinceFailed, this,
            &ApiAddedFilesSinceTasklet::emitTaskFinished);
}

void ApiAddedFilesSinceTasklet::setParameters(
        const RemoteGroup &group, const QHash<QString, int> &idConvertToLocalId,
        DocumentFileDatabaseOperations *localDataStore,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        GroupsSyncProcessor *remoteGroupsList, SyncTokenMapper::Pointer syncTokenMapper)
{
    m_group = group;
    m_knownDocuments = idConvertToLocalId;
    m_localDataStore = localDataStore;
    m_filesSyncProcessor = filesSyncProcessor;
    m_groupsProcessor = remoteGroupsList;
    m_syncTokenMapper = syncTokenMapper;
}

void ApiAddedFilesSinceTasklet::run()
{
    m_processed = 0;
    m_total = 0;
    m_locallyRemovedFileIds.clear();
    for (const RemoteFile &file : m_filesSyncProcessor->filesToUnlink())
        m_locallyRemovedFileIds.append(file.remoteFileUuid());
    m_date.clear();
    m_seenMarkers.clear();
    processFirstPage();
}

void ApiAddedFilesSinceTasklet::processFirstPage()
{
    m_token = m_syncTokenMapper->lastSyncToken(m_group.localId, SyncTokenMapper::FilesAdded);
    nextPageGetFilesList(m_group.remoteUuid, m_token.token, QString(), filesPageSize);
}

void ApiAddedFilesSinceTasklet::nextPageGetFilesList(const QString &groupId, const QString &since,
                                                     const QString &marker, int limit)
{
    OApiRequestFiles *request = createFilesApiEngine();
    connect(request, &OApiRequestFiles::getFilesListResult, this,
            &ApiAddedFilesSinceTasklet::getFilesListResult, Qt::UniqueConnection);
    connect(request, &OApiRequestFiles::getFilesListFailed, this,
            &ApiAddedFilesSinceTasklet::getFilesListFailed, Qt::UniqueConnection);
    // Empty texts are not sent: the first page has no marker, and without a
    // token every file of the group is listed.
    request->getFilesList(QString(), groupId, since, QString(), true, QString(), limit, marker);
}

void ApiAddedFilesSinceTasklet::getFilesListResult(OApiFilesMetadataResultList result,
                                                   ApiRequest::ReplyHeaders replyHeaders)
{
    // Nothing of a page given before is applied again; the token stays.
    if (!result.isEmpty() && m_seenMarkers.repeats(result.last().id())) {
        emit getFilesAddedSinceFailed(ApiPagedWalk::SeenMarkers::repeatedPageError());
        return;
    }
    if (m_date.isEmpty()) {
        m_date = QString::fromLatin1(
                replyHeaders.value(Corvanta::CaseInsensitiveString("date")).toByteArray());
        m_processed = 0;
        m_total = 0;
    }
    m_processed += result.size();
    m_total += result.size();
    emit progressChanged(m_processed, m_total);

    // A file of a document this library does not have: nothing of the page
    // is applied, unless such files are to be skipped.
    for (const OApiFileMetadata &record : result) {
        if (!m_knownDocuments.contains(record.documentId()) && !m_skipFilesOfUnsyncedDocuments) {
            ApiError error(ApiError::ReferencedResourceNotFound, QString());
            error.setFriendlyMessage(
                    tr("File %1 references a document %2which has not been synced.")
                            .arg(record.id(), record.documentId()));
            emit getFilesAddedSinceFailed(error);
            return;
        }
    }

    QList<Document::Pointer> changed;
    QString marker;
    for (const OApiFileMetadata &record : result) {
        const QString id = record.id();
        const QString documentId = record.documentId();
        const QString hash = record.filehash();
        marker = id;
        if (!m_knownDocuments.contains(documentId)) {
            LOG << "skipping added file " << id << " of document " << documentId
                << " which has not been synced";
            continue;
        }
        if (m_locallyRemovedFileIds.contains(id)) {
            LOG << "ignoring added file " << id << " which has been removed locally";
            continue;
        }
        DocumentFile attachment(hash);
        attachment.setRemoteFileUuid(id);

        const Document::Pointer document
                = m_localDataStore->documentFromId(m_knownDocuments.value(documentId));
        if (!document) {
            LOG << "ignoring added file " << id << " of document " << documentId
                << " which is no longer in the library";
            continue;
        }

        QList<DocumentFile> kept;
        bool matched = false;
        for (const DocumentFile &existing : document->files()) {
            if (existing.hash() != hash) {
                kept.append(existing);
                continue;
            }
            LOG << "associating file " << id << " with existing attachment " << hash
                << " for document " << documentId;
            attachment = existing.clone();
            attachment.setRemoteFileUuid(id);
            matched = true;
            RemoteFile pendingUpload;
            pendingUpload.setRemoteDocumentUuid(documentId);
            pendingUpload.hash = existing.hash();
            m_filesSyncProcessor->removeFileFromList(FilesSyncProcessor::UploadList, pendingUpload);
        }

        if (!matched) {
            LOG << "received new file " << id << " with hash " << hash << " for document "
                << documentId;
            RemoteFile file;
            file.setRemoteDocumentUuid(documentId);
            file.document = document;
            if (m_groupsProcessor)
                file.setRemoteDocumentGroupUuid(
                        m_groupsProcessor->remoteGroupFromGroup(document->group()).remoteUuid);
            file.hash = hash;
            file.setRemoteFileUuid(id);
            file.setCatalogDocumentId(attachment.catalogDocumentId());
            if (m_filesSyncProcessor->shouldTransferFiles(
                        document, FilesSyncProcessor::DownloadAttachments)) {
                LOG << "scheduling file for download" << id;
                m_filesSyncProcessor->appendFileToList(FilesSyncProcessor::DownloadList, file);
            }
        }

        kept.append(attachment);
        document->setFiles(kept);
        if (!changed.contains(document))
            changed.append(document);
    }

    if (!changed.isEmpty())
        m_localDataStore->saveDocumentFilesList(changed);

    if (!result.isEmpty()) {
        nextPageGetFilesList(m_group.remoteUuid, m_token.token, marker, filesPageSize);
        return;
    }
    m_syncTokenMapper->setSyncTokenFromDateHeader(m_group.localId, SyncTokenMapper::FilesAdded,
                                                  m_date);
    const SyncTokenMapper::SyncToken deleted
            = m_syncTokenMapper->lastSyncToken(m_group.localId, SyncTokenMapper::FilesDeleted);
    if (SyncTokenMapper::isDefaultToken(deleted))
        m_syncTokenMapper->setSyncTokenFromDateHeader(m_group.localId,
                                                      SyncTokenMapper::FilesDeleted, m_date);
    emit getFilesAddedSinceSuccess();
}

void ApiAddedFilesSinceTasklet::getFilesListFailed(ApiError apiError)
{
    emit getFilesAddedSinceFailed(apiError);
}

#include "moc_ApiAddedFilesSinceTasklet.cpp"
