#pragma once

#include <QString>

#include <memory>

#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "services/farewell/AbstractFarewellJob.h"

class FarewellSanityCheckJobResponseReceiver;
struct WorkPlan;
class ZoteroItemType;

// The first job of every export: reads the Zotero schema (item types, and
// the fields and creator types of each) into the plan, so the export goes on
// only when the web API accepts the stored key and answers.
class FarewellSanityCheckJob : public AbstractFarewellJob
{
public:
    explicit FarewellSanityCheckJob(std::shared_ptr<WorkPlan> plan);
    ~FarewellSanityCheckJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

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
    void failed(const QString &what, const ApiError &apiError);

    std::shared_ptr<WorkPlan> m_plan;
    std::unique_ptr<FarewellSanityCheckJobResponseReceiver> m_receiver;
    bool m_success = false;
    std::shared_ptr<ZoteroItemType> m_currentItemType;
};
