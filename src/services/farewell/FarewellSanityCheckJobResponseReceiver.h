/*
 * Declares the QObject whose slots take the answers of the schema requests, so that the job itself
 * need not be a QObject.
 */
#pragma once

#include <QObject>

#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"

class FarewellSanityCheckJob;

// Hands the schema requests' answers to the sanity check job.
class FarewellSanityCheckJobResponseReceiver : public QObject
{
    Q_OBJECT

public:
    explicit FarewellSanityCheckJobResponseReceiver(FarewellSanityCheckJob *job);
    ~FarewellSanityCheckJobResponseReceiver() override;

public slots:
    // The parameters must stay compatible with those of the request's signals, or the connects in
    // the job's run() do not compile.
    void getItemTypesResult(const ZoteroApiItemTypeList &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypesFailed(const ApiError &apiError);
    void getItemTypeFieldsResult(const ZoteroApiItemTypeFieldList &result,
                                 const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypeFieldsFailed(const ApiError &apiError);
    void getItemTypeCreatorTypesResult(const ZoteroApiCreatorList &result,
                                       const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypeCreatorTypesFailed(const ApiError &apiError);

private:
    // Not owned: the job owns this receiver, and so must outlive each slot call.
    FarewellSanityCheckJob *m_job;
};
