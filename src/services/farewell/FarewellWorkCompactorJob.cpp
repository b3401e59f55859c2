/*
 * Turns the collections and items in the shared plan into create jobs and pushes them to the
 * scheduler. MincedMeatMaker cuts each set into batches and makes a job per batch; the jobs are
 * then kept in the plan's collectionJobs and itemJobs. The order in run() matters: the item step
 * looks up its collections' creators in collectionJobs, and the file step walks itemJobs.
 */
#include "services/farewell/FarewellWorkCompactorJob.h"

#include <QString>

#include <algorithm>

#include "services/farewell/CreateJobHelper.h"
#include "services/farewell/FarewellCreateCollectionsJob.h"
#include "services/farewell/FarewellCreateFileJob.h"
#include "services/farewell/FarewellCreateItemsJob.h"
#include "services/farewell/MincedMeatMaker.h"
#include "services/farewell/ObjectCreationBatch.h"
#include "services/farewell/WorkPlan.h"
#include "services/farewell/ZoteroCollection.h"
#include "services/farewell/ZoteroItem.h"
#include "shared/log/ApplicationLog.h"

namespace {

using FarewellCollectionMaker
        = MincedMeatMaker<ZoteroCollection, FarewellCreateCollectionsJob,
                          FarewellWorkCompactorJob::BatchCapacity, ObjectCreationBatch,
                          CreateJobHelper>;
using FarewellItemMaker = MincedMeatMaker<ZoteroItem, FarewellCreateItemsJob,
                                          FarewellWorkCompactorJob::BatchCapacity,
                                          ObjectCreationBatch, CreateJobHelper>;

} // namespace

FarewellWorkCompactorJob::FarewellWorkCompactorJob(std::shared_ptr<WorkPlan> plan)
    : m_plan(std::move(plan))
{ }

FarewellWorkCompactorJob::~FarewellWorkCompactorJob() = default;

std::string FarewellWorkCompactorJob::name() const
{
    return "FarewellWorkCompactorJob";
}

int FarewellWorkCompactorJob::priority() const
{
    return 1;
}

bool FarewellWorkCompactorJob::run()
{
    // Each failure is told to the user: the export stops here and the
    // progress dialog would otherwise just close.
    if (!arrangeCreateCollectionJobs()) {
        setError(QStringLiteral("The Zotero export could not arrange the folders of the "
                                "library for creation in Zotero."));
        return false;
    }
    if (!arrangeCreateItemJobs()) {
        setError(QStringLiteral("The Zotero export could not arrange the documents, notes "
                                "and files of the library for creation in Zotero."));
        return false;
    }
    arrangeCreatePostFileJobs();
    burnBridges();
    return true;
}

// A root with 69 direct children gives four jobs: the root alone in batch 0, then 30, 30 and 9
// children in batches 1 to 3, each waiting for the job of batch 0. When an object's parent is
// never placed, arrange() fails before it makes a job, so no job is added here.
bool FarewellWorkCompactorJob::arrangeCreateCollectionJobs()
{
    FarewellCollectionMaker maker(schedulerCallbacks(), m_plan);
    const bool arranged = maker.arrange(m_plan->allCollections);
    for (const auto &pair : maker.helper().pairs())
        m_plan->collectionJobs.push_back(pair.second);
    return arranged;
}

bool FarewellWorkCompactorJob::arrangeCreateItemJobs()
{
    FarewellItemMaker maker(schedulerCallbacks(), m_plan);
    const bool arranged = maker.arrange(m_plan->allItems);
    for (const auto &pair : maker.helper().pairs()) {
        // The distinct collection jobs this batch needs. Thirty items that all lie in the root
        // collection still give one entry, because a creator already listed is not added again.
        std::vector<std::shared_ptr<AbstractFarewellJob>> collectionJobs;
        for (const std::shared_ptr<ZoteroItem> &item : pair.first->objects()) {
            for (const std::shared_ptr<ZoteroCollection> &collection : item->collectionsRef()) {
                const auto creator = std::find_if(
                        m_plan->collectionJobs.begin(), m_plan->collectionJobs.end(),
                        [&collection](const std::shared_ptr<FarewellCreateCollectionsJob> &job) {
                            return job->willCreate(collection);
                        });
                // Without a creator there is no job to wait for, so the step fails and run() tells
                // the user.
                if (creator == m_plan->collectionJobs.end()) {
                    LOG << "No Zotero export job creates the collection" << collection->name();
                    return false;
                }
                if (std::find(collectionJobs.begin(), collectionJobs.end(), *creator)
                    == collectionJobs.end())
                    collectionJobs.push_back(*creator);
            }
        }
        // Waits for parent batches were already set while arrange() made the job; a batch whose
        // items are in no collection needs no further one.
        if (!collectionJobs.empty())
            pair.second->waitForMulti(collectionJobs);
        m_plan->itemJobs.push_back(pair.second);
    }
    return arranged;
}

bool FarewellWorkCompactorJob::arrangeCreatePostFileJobs()
{
    for (const std::shared_ptr<FarewellCreateItemsJob> &itemsJob : m_plan->itemJobs) {
        for (const std::shared_ptr<ZoteroItem> &item : itemsJob->getItems()) {
            if (!item->isFile())
                continue;
            // Waits just for the job that creates its own item, not for the other item batches.
            auto fileJob = std::make_shared<FarewellCreateFileJob>(m_plan, item);
            schedulerCallbacks()->push(fileJob);
            fileJob->waitForOne(itemsJob);
        }
    }
    return true;
}

bool FarewellWorkCompactorJob::burnBridges()
{
    m_plan->burnBridges();
    return true;
}
