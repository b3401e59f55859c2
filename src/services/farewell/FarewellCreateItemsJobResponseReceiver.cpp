/*
 * Passes the two outcomes of the items request straight on to the job and keeps nothing itself.
 * The job connects the slots directly, so its handlers run in the thread that emits the signal.
 */
#include "services/farewell/FarewellCreateItemsJobResponseReceiver.h"

#include "services/farewell/FarewellCreateItemsJob.h"

FarewellCreateItemsJobResponseReceiver::FarewellCreateItemsJobResponseReceiver(
        FarewellCreateItemsJob *job)
    : m_job(job)
{ }

FarewellCreateItemsJobResponseReceiver::~FarewellCreateItemsJobResponseReceiver() = default;

void FarewellCreateItemsJobResponseReceiver::postItemsResult(
        const ZoteroApiMultiCreateItemResponse &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->postItemsResult(result, replyHeaders);
}

void FarewellCreateItemsJobResponseReceiver::postItemsFailed(const ApiError &apiError)
{
    m_job->postItemsFailed(apiError);
}

#include "moc_FarewellCreateItemsJobResponseReceiver.cpp"
