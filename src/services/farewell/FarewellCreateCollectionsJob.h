#pragma once

#include <QString>

#include <memory>
#include <set>
#include <vector>

#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "services/farewell/AbstractFarewellJob.h"

class FarewellCreateCollectionsJobResponseReceiver;
struct WorkPlan;
class ZoteroCollection;

// Creates one batch of collections in the Zotero web library with one
// request and writes the new keys back into the plan.
class FarewellCreateCollectionsJob : public AbstractFarewellJob
{
public:
    FarewellCreateCollectionsJob(std::shared_ptr<WorkPlan> plan,
                                 std::set<std::shared_ptr<ZoteroCollection>> const &collections);
    ~FarewellCreateCollectionsJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

    // Whether that very collection object is in this batch.
    bool willCreate(std::shared_ptr<ZoteroCollection> const &collection) const;

    void postCollectionsResult(const ZoteroApiMultiCreateCollectionResponse &result,
                               const ApiRequest::ReplyHeaders &replyHeaders);
    void postCollectionsFailed(const ApiError &apiError);
    // The batch's folder names for a failure message; also logged.
    QString printDetailedErrorToLog() const;

private:
    QString callAddress() const;

    std::shared_ptr<WorkPlan> m_plan;
    std::vector<std::shared_ptr<ZoteroCollection>> m_collections;
    std::unique_ptr<FarewellCreateCollectionsJobResponseReceiver> m_receiver;
    bool m_success = false;
};
