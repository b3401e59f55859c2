/*
 * Declares the QObject whose slots take the signals of the items request, one for an answer and
 * one for a failed call.
 */
#pragma once

#include <QObject>

#include "openapi/ZoteroApiMultiCreateItemResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"

class FarewellCreateItemsJob;

// Hands the items request's answer to its job.
class FarewellCreateItemsJobResponseReceiver : public QObject
{
    Q_OBJECT

public:
    explicit FarewellCreateItemsJobResponseReceiver(FarewellCreateItemsJob *job);
    ~FarewellCreateItemsJobResponseReceiver() override;

public slots:
    void postItemsResult(const ZoteroApiMultiCreateItemResponse &result,
                         const ApiRequest::ReplyHeaders &replyHeaders);
    void postItemsFailed(const ApiError &apiError);

private:
    // Not owned: the job holds this receiver in a unique_ptr.
    FarewellCreateItemsJob *m_job;
};
