/*
 * Forwards each signal of the file upload to the job's handler of the same name. The first four
 * slots serve the authorisation and registration calls, the last two the plain network reply of
 * the upload between them. Nothing is kept or decided here, so the order of the steps lies wholly
 * in the job.
 */
#include "services/farewell/FarewellCreateFileJobResponseReceiver.h"

#include "services/farewell/FarewellCreateFileJob.h"

FarewellCreateFileJobResponseReceiver::FarewellCreateFileJobResponseReceiver(
        FarewellCreateFileJob *job)
    : m_job(job)
{ }

FarewellCreateFileJobResponseReceiver::~FarewellCreateFileJobResponseReceiver() = default;

void FarewellCreateFileJobResponseReceiver::postFileAuthorizationResult(
        const ZoteroApiMultiCreateFileResponse &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->postFileAuthorizationResult(result, replyHeaders);
}

void FarewellCreateFileJobResponseReceiver::postFileAuthorizationFailed(const ApiError &apiError)
{
    m_job->postFileAuthorizationFailed(apiError);
}

void FarewellCreateFileJobResponseReceiver::postFileUploadFinishedResult(
        const QByteArray &dummy, const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->postFileUploadFinishedResult(dummy, replyHeaders);
}

void FarewellCreateFileJobResponseReceiver::postFileUploadFinishedFailed(const ApiError &apiError)
{
    m_job->postFileUploadFinishedFailed(apiError);
}

void FarewellCreateFileJobResponseReceiver::onFileUploadFinished()
{
    m_job->onFileUploadFinished();
}

// Qt follows an error with finished(), so one upload can reach the job through both slots.
void FarewellCreateFileJobResponseReceiver::onFileUploadError(QNetworkReply::NetworkError error)
{
    m_job->onFileUploadError(error);
}

#include "moc_FarewellCreateFileJobResponseReceiver.cpp"
