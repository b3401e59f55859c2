/*
 * Deletes the file named by m_remoteFile and reports unlinked or unlinkFailed. Both outcomes feed
 * unlinkFinished, which in turn calls emitTaskFinished, so the tasklet ends the same way whichever
 * came.
 */
#include "remote/ApiDeleteFileTasklet.h"

#include "remote/OApiRequestFiles.h"
#include "shared/log/ApplicationLog.h"

ApiDeleteFileTasklet::ApiDeleteFileTasklet(QObject *parent)
    : ApiFilesTasklet(parent)
{
    connect(this, &ApiDeleteFileTasklet::unlinked, this, &ApiDeleteFileTasklet::unlinkFinished);
    connect(this, &ApiDeleteFileTasklet::unlinkFailed, this, &ApiDeleteFileTasklet::unlinkFinished);
    connect(this, &ApiDeleteFileTasklet::unlinkFinished, this,
            &ApiDeleteFileTasklet::emitTaskFinished);
}

void ApiDeleteFileTasklet::run()
{
    LOG << "Deleting file with fileUuid: " << m_remoteFile.remoteFileUuid();
    createFilesApiEngineForDeleting()->deleteFile(m_remoteFile.remoteFileUuid());
}

OApiRequestFiles *ApiDeleteFileTasklet::createFilesApiEngineForDeleting()
{
    OApiRequestFiles *request = createFilesApiEngine();
    // The unique connection keeps a second call with the same request object from connecting the
    // slot twice, which would report one reply two times.
    connect(request, &OApiRequestFiles::deleteFileResult, this,
            &ApiDeleteFileTasklet::deleteFileResult, Qt::UniqueConnection);
    connect(request, &OApiRequestFiles::deleteFileFailed, this,
            &ApiDeleteFileTasklet::deleteFileFailed, Qt::UniqueConnection);
    return request;
}

void ApiDeleteFileTasklet::deleteFileResult()
{
    LOG << "Deleted file" << m_remoteFile.remoteFileUuid();
    emit unlinked(m_remoteFile);
}

void ApiDeleteFileTasklet::deleteFileFailed(ApiError apiError)
{
    // The file is gone, which is what was asked for, so a 404 takes the success path and listeners
    // get unlinked; a 500, for example, goes out as unlinkFailed.
    if (apiError.networkError().httpStatus() == 404) {
        deleteFileResult();
        return;
    }
    emit unlinkFailed(apiError);
}

#include "moc_ApiDeleteFileTasklet.cpp"
