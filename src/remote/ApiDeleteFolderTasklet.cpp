/*
 * Sends one folder removal and passes the reply on as success() or failure(). setParameters()
 * supplies the uuid before run(), which connects a new request before starting it; cancel() acts
 * on that same request.
 */
#include "remote/ApiDeleteFolderTasklet.h"

#include "remote/OApiRequestFolders.h"
#include "shared/log/ApplicationLog.h"

ApiDeleteFolderTasklet::ApiDeleteFolderTasklet(QObject *parent)
    : ApiTasklet(parent)
{ }

ApiDeleteFolderTasklet::~ApiDeleteFolderTasklet() = default;

void ApiDeleteFolderTasklet::setParameters(const QString &uuid)
{
    m_uuid = uuid;
}

void ApiDeleteFolderTasklet::run()
{
    // A second run() replaces the request here; deleteLater leaves its destruction to the event
    // loop, since it may still be emitting.
    m_request.reset(new OApiRequestFolders, &QObject::deleteLater);
    connect(m_request.data(), &ApiRequest::finished, this,
            &ApiDeleteFolderTasklet::emitTaskFinished);
    connect(m_request.data(), &OApiRequestFolders::removeFolderResult, this,
            &ApiDeleteFolderTasklet::removeFolderResult);
    connect(m_request.data(), &OApiRequestFolders::removeFolderFailed, this,
            &ApiDeleteFolderTasklet::removeFolderFailed);
    // A canceled request is passed on to taskCanceled, separately from the success and failure
    // slots.
    connect(m_request.data(), &ApiRequest::canceled, this, &ApiTasklet::taskCanceled);
    m_request->removeFolder(m_uuid);
}

void ApiDeleteFolderTasklet::cancel()
{
    if (m_request)
        m_request->cancel();
}

void ApiDeleteFolderTasklet::removeFolderResult()
{
    emit success();
}

void ApiDeleteFolderTasklet::removeFolderFailed(const ApiError &apiError)
{
    LOG_VERBOSE << apiError.toString();
    emit failure(apiError);
}

#include "moc_ApiDeleteFolderTasklet.cpp"
