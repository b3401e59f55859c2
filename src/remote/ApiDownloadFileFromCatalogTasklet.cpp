/*
 * Adds a lookup step in front of the plain download. With a file id, run() goes straight to
 * ApiDownloadFileTasklet::run(); with only a catalogue document id, it first asks for that
 * document's file listing, takes the id of the entry whose hash matches, and then starts the same
 * base download. Failures of the lookup leave through getFailed, like those of the download
 * itself, so callers watch one pair of signals.
 */
#include "remote/ApiDownloadFileFromCatalogTasklet.h"

#include "remote/OApiRequestFiles.h"
#include "shared/log/ApplicationLog.h"

ApiDownloadFileFromCatalogTasklet::ApiDownloadFileFromCatalogTasklet(QObject *parent)
    : ApiDownloadFileTasklet(parent)
{ }

void ApiDownloadFileFromCatalogTasklet::run()
{
    // Either id is enough; only when both are empty does the tasklet fail, without sending a
    // request.
    if (m_remoteFile.remoteFileUuid().isEmpty() && m_remoteFile.catalogDocumentId().isEmpty()) {
        emit getFailed(ApiError(ApiError::ResourceNotFound,
                                QStringLiteral("Unable to download file from Corvanta catalog. "
                                               "The catalog ID is missing.")));
        return;
    }
    // The file id wins when both are present, which saves the listing request.
    if (!m_remoteFile.remoteFileUuid().isEmpty()) {
        LOG << "Downloading file using fileUuid: " << m_remoteFile.remoteFileUuid();
        ApiDownloadFileTasklet::run();
        return;
    }
    LOG << "Downloading file using catalogDocumentId: " << m_remoteFile.catalogDocumentId();
    retrieveFileUuid();
}

OApiRequestFiles *ApiDownloadFileFromCatalogTasklet::createFilesApiEngineForListing()
{
    OApiRequestFiles *request = createFilesApiEngine();
    // Unique, so that repeated calls on one request object do not make a single listing start the
    // download twice.
    connect(request, &OApiRequestFiles::getFilesListResult, this,
            &ApiDownloadFileFromCatalogTasklet::getFilesListResult, Qt::UniqueConnection);
    connect(request, &OApiRequestFiles::getFilesListFailed, this,
            &ApiDownloadFileFromCatalogTasklet::getFilesListFailed, Qt::UniqueConnection);
    return request;
}

void ApiDownloadFileFromCatalogTasklet::retrieveFileUuid()
{
    createFilesApiEngineForListing()->getFilesList(QString(), QString(), QString(), QString(),
                                                   false, m_remoteFile.catalogDocumentId(), 1,
                                                   QString());
}

void ApiDownloadFileFromCatalogTasklet::getFilesListResult(OApiFilesMetadataResultList result,
                                                           ApiRequest::ReplyHeaders)
{
    QString fileUuid;
    for (const OApiFileMetadata &entry : result) {
        // The hash decides which entry is the wanted file; the first match ends the search. If no
        // entry matches, fileUuid stays empty.
        if (entry.filehash() == m_remoteFile.hash) {
            fileUuid = entry.id();
            break;
        }
    }
    // Without the file's entry there is nothing to fetch: asking for an empty
    // file id would reach the listing instead of a file.
    if (fileUuid.isEmpty()) {
        getFilesListFailed(ApiError(ApiError::ResourceNotFound, tr("Cannot retrieve fileUuid")));
        return;
    }
    // The base run() reads the id from m_remoteFile, so it must be stored before the call. It also
    // stays there: got carries it, and another run() with the same file skips the lookup.
    m_remoteFile.setRemoteFileUuid(fileUuid);
    ApiDownloadFileTasklet::run();
}

void ApiDownloadFileFromCatalogTasklet::getFilesListFailed(ApiError apiError)
{
    LOG << "Cannot retrieve fileUuid using catalogId: " << apiError.errorMessage();
    // The base constructor ties getFailed to emitTaskFinished, so this also ends the tasklet.
    emit getFailed(apiError);
}

#include "moc_ApiDownloadFileFromCatalogTasklet.cpp"
