#pragma once

#include <memory>
#include <utility>
#include <vector>

class FarewellJobSchedulerCallbacks;
struct WorkPlan;

// What a batch maker needs to make create jobs: the scheduler to hand them
// to, the plan they share, and the job made for each batch.
template<typename BatchT, typename JobT>
class CreateJobHelper
{
public:
    using Pair = std::pair<std::shared_ptr<BatchT>, std::shared_ptr<JobT>>;

    CreateJobHelper(FarewellJobSchedulerCallbacks *callbacks, std::shared_ptr<WorkPlan> plan)
        : m_callbacks(callbacks)
        , m_plan(std::move(plan))
    { }

    FarewellJobSchedulerCallbacks *callbacks() const { return m_callbacks; }
    const std::shared_ptr<WorkPlan> &plan() const { return m_plan; }
    const std::vector<Pair> &pairs() const { return m_pairs; }
    void addPair(std::shared_ptr<BatchT> batch, std::shared_ptr<JobT> job)
    {
        m_pairs.emplace_back(std::move(batch), std::move(job));
    }
    // The job made for the batch; empty when there is none yet.
    std::shared_ptr<JobT> jobFor(const std::shared_ptr<BatchT> &batch) const
    {
        for (const Pair &pair : m_pairs) {
            if (pair.first == batch)
                return pair.second;
        }
        return nullptr;
    }

private:
    FarewellJobSchedulerCallbacks *m_callbacks;
    std::shared_ptr<WorkPlan> m_plan;
    std::vector<Pair> m_pairs;
};
