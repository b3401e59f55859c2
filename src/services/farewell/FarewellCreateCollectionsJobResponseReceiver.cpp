/*
 * Passes the two outcomes of the collections request straight on to the job, with no state or
 * decision of its own. The slots run in the thread that emits the signal, as the job connects them
 * directly.
 */
#include "services/farewell/FarewellCreateCollectionsJobResponseReceiver.h"

#include "services/farewell/FarewellCreateCollectionsJob.h"

FarewellCreateCollectionsJobResponseReceiver::FarewellCreateCollectionsJobResponseReceiver(
        FarewellCreateCollectionsJob *job)
    : m_job(job)
{ }

FarewellCreateCollectionsJobResponseReceiver::~FarewellCreateCollectionsJobResponseReceiver()
        = default;

void FarewellCreateCollectionsJobResponseReceiver::postCollectionsResult(
        const ZoteroApiMultiCreateCollectionResponse &result,
        const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->postCollectionsResult(result, replyHeaders);
}

void FarewellCreateCollectionsJobResponseReceiver::postCollectionsFailed(const ApiError &apiError)
{
    m_job->postCollectionsFailed(apiError);
}

#include "moc_FarewellCreateCollectionsJobResponseReceiver.cpp"
