/*
 * Passes each answer of the schema requests straight to the job method of the same name, keeping
 * no result itself. The job's state therefore changes within the slot call, and the job's method
 * also ends the wait in run().
 */
#include "services/farewell/FarewellSanityCheckJobResponseReceiver.h"

#include "services/farewell/FarewellSanityCheckJob.h"

// No QObject parent is set, because the job owns the receiver through a unique_ptr.
FarewellSanityCheckJobResponseReceiver::FarewellSanityCheckJobResponseReceiver(
        FarewellSanityCheckJob *job)
    : m_job(job)
{ }

FarewellSanityCheckJobResponseReceiver::~FarewellSanityCheckJobResponseReceiver() = default;

void FarewellSanityCheckJobResponseReceiver::getItemTypesResult(
        const ZoteroApiItemTypeList &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    // The headers are passed on for the matching signature; the job does not use them.
    m_job->getItemTypesResult(result, replyHeaders);
}

void FarewellSanityCheckJobResponseReceiver::getItemTypesFailed(const ApiError &apiError)
{
    m_job->getItemTypesFailed(apiError);
}

void FarewellSanityCheckJobResponseReceiver::getItemTypeFieldsResult(
        const ZoteroApiItemTypeFieldList &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->getItemTypeFieldsResult(result, replyHeaders);
}

void FarewellSanityCheckJobResponseReceiver::getItemTypeFieldsFailed(const ApiError &apiError)
{
    m_job->getItemTypeFieldsFailed(apiError);
}

void FarewellSanityCheckJobResponseReceiver::getItemTypeCreatorTypesResult(
        const ZoteroApiCreatorList &result, const ApiRequest::ReplyHeaders &replyHeaders)
{
    m_job->getItemTypeCreatorTypesResult(result, replyHeaders);
}

void FarewellSanityCheckJobResponseReceiver::getItemTypeCreatorTypesFailed(
        const ApiError &apiError)
{
    // Like the other failures, this makes run() return false.
    m_job->getItemTypeCreatorTypesFailed(apiError);
}

#include "moc_FarewellSanityCheckJobResponseReceiver.cpp"
