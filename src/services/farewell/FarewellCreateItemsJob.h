#pragma once

#include <QString>

#include <memory>
#include <set>
#include <vector>

#include "openapi/ZoteroApiMultiCreateItemResponse.h"
#include "remote/ApiError.h"
#include "remote/ApiRequest.h"
#include "services/farewell/AbstractFarewellJob.h"

class FarewellCreateItemsJobResponseReceiver;
struct WorkPlan;
class ZoteroItem;

// Creates one batch of items (documents, child notes and attachment items)
// in the Zotero web library with one request, linking them to the keys of
// their parents and collections, and writes the new keys back.
class FarewellCreateItemsJob : public AbstractFarewellJob
{
public:
    FarewellCreateItemsJob(std::shared_ptr<WorkPlan> plan,
                           std::set<std::shared_ptr<ZoteroItem>> const &items);
    ~FarewellCreateItemsJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

    // The batch in batch order.
    std::vector<std::shared_ptr<ZoteroItem>> getItems() const;

    void postItemsResult(const ZoteroApiMultiCreateItemResponse &result,
                         const ApiRequest::ReplyHeaders &replyHeaders);
    void postItemsFailed(const ApiError &apiError);
    // One line per item of the batch for a failure message; also logged.
    QString printDetailedErrorToLog() const;

private:
    QString callAddress() const;

    std::shared_ptr<WorkPlan> m_plan;
    std::vector<std::shared_ptr<ZoteroItem>> m_items;
    // The items in the order they were posted: notes and files without a
    // parent are left out and take no position.
    std::vector<std::shared_ptr<ZoteroItem>> m_posted;
    std::unique_ptr<FarewellCreateItemsJobResponseReceiver> m_receiver;
    bool m_success = false;
};
