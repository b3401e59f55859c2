#pragma once

#include <cstddef>
#include <iostream>
#include <memory>
#include <set>
#include <vector>

#include "services/farewell/AbstractFarewellJob.h"
#include "services/farewell/FarewellJobSchedulerCallbacks.h"

struct WorkPlan;

// Cuts objects that refer to a parent into batches of at most Capacity,
// each in a later batch than its parent's, and makes one create job per
// batch that waits for the jobs of the batches it depends on.
template<typename ObjectT, typename JobT, std::size_t Capacity,
         template<typename, std::size_t> class BatchTemplate,
         template<typename, typename> class HelperTemplate>
class MincedMeatMaker
{
public:
    using Batch = BatchTemplate<ObjectT, Capacity>;
    using Helper = HelperTemplate<Batch, JobT>;

    MincedMeatMaker(FarewellJobSchedulerCallbacks *callbacks, std::shared_ptr<WorkPlan> plan)
        : m_helper(callbacks, std::move(plan))
    { }

    const std::vector<std::shared_ptr<Batch>> &batches() const { return m_batches; }
    const Helper &helper() const { return m_helper; }

    std::shared_ptr<Batch> makeNewBatch()
    {
        m_batches.push_back(std::make_shared<Batch>(m_batches.size()));
        return m_batches.back();
    }

    // Places the object and empties the entry; false when its parent has
    // not been placed yet.
    bool tryToPlace(std::shared_ptr<ObjectT> &entry)
    {
        const std::shared_ptr<ObjectT> parent = entry->parent();
        std::shared_ptr<Batch> chosen;
        if (!parent) {
            chosen = firstWithRoom(0);
        } else {
            std::size_t parentIndex = 0;
            while (parentIndex < m_batches.size()
                   && !m_batches[parentIndex]->containsObject(parent))
                ++parentIndex;
            if (parentIndex == m_batches.size())
                return false;
            const std::shared_ptr<Batch> parentBatch = m_batches[parentIndex];
            chosen = firstWithRoom(parentIndex + 1);
            chosen->dependsOn(parentBatch);
        }
        chosen->insert(entry);
        entry.reset();
        return true;
    }

    // Places every object in passes until a pass places nothing, then makes
    // the jobs; false when an object could not be placed or a dependency
    // has no job.
    bool arrange(const std::set<std::shared_ptr<ObjectT>> &objects)
    {
        std::vector<std::shared_ptr<ObjectT>> pending(objects.begin(), objects.end());
        std::size_t placed = 0;
        do {
            placed = 0;
            for (std::shared_ptr<ObjectT> &entry : pending) {
                if (entry && tryToPlace(entry))
                    ++placed;
            }
        } while (placed > 0);
        for (const std::shared_ptr<ObjectT> &entry : pending) {
            if (entry)
                return false;
        }
        return makeJobs();
    }

private:
    // The first batch from the index on with room, or a new one.
    std::shared_ptr<Batch> firstWithRoom(std::size_t from)
    {
        for (std::size_t index = from; index < m_batches.size(); ++index) {
            if (!m_batches[index]->isFull())
                return m_batches[index];
        }
        return makeNewBatch();
    }

    bool makeJobs()
    {
        for (const std::shared_ptr<Batch> &batch : m_batches) {
            std::cout << batch->number() << ". batch [Depends on ";
            for (const auto &dependency : batch->dependencies()) {
                if (dependency)
                    std::cout << dependency->number() << " ";
                else
                    std::cout << "<NULL> ";
            }
            std::cout << "]:\n" << std::endl;

            auto job = std::make_shared<JobT>(m_helper.plan(), batch->objects());
            m_helper.callbacks()->push(job);
            std::vector<std::shared_ptr<AbstractFarewellJob>> waitFor;
            for (const auto &dependency : batch->dependencies()) {
                const std::shared_ptr<JobT> other = m_helper.jobFor(dependency);
                if (!other) {
                    std::cout << "Inconsistency found" << std::endl;
                    return false;
                }
                waitFor.push_back(other);
            }
            if (!waitFor.empty())
                job->waitForMulti(waitFor);
            m_helper.addPair(batch, job);
        }
        return true;
    }

    std::vector<std::shared_ptr<Batch>> m_batches;
    Helper m_helper;
};
