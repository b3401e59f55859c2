/*
 * Declares the QObject whose slots take the signals of the collections request, one for an answer
 * and one for a failed call.
 */
#pragma once

#include <QObject>

#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"

class FarewellCreateCollectionsJob;

// Hands the collections request's answer to its job.
class FarewellCreateCollectionsJobResponseReceiver : public QObject
{
    Q_OBJECT

public:
    explicit FarewellCreateCollectionsJobResponseReceiver(FarewellCreateCollectionsJob *job);
    ~FarewellCreateCollectionsJobResponseReceiver() override;

public slots:
    void postCollectionsResult(const ZoteroApiMultiCreateCollectionResponse &result,
                               const ApiRequest::ReplyHeaders &replyHeaders);
    void postCollectionsFailed(const ApiError &apiError);

private:
    // Not owned: the job holds this receiver in a unique_ptr and so outlives it.
    FarewellCreateCollectionsJob *m_job;
};
