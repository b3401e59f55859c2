#pragma once

#include <memory>

#include "services/farewell/AbstractFarewellJob.h"

struct WorkPlan;

// Turns the plan into create jobs: collections and items in batches of at
// most 30, each object after its parent, every job waiting for the jobs that
// create what it refers to; then a file job per attachment.
class FarewellWorkCompactorJob : public AbstractFarewellJob
{
public:
    static constexpr std::size_t BatchCapacity = 30;

    explicit FarewellWorkCompactorJob(std::shared_ptr<WorkPlan> plan);
    ~FarewellWorkCompactorJob() override;

    std::string name() const override;
    int priority() const override;
    bool run() override;

    bool arrangeCreateCollectionJobs();
    bool arrangeCreateItemJobs();
    bool arrangeCreatePostFileJobs();
    bool burnBridges();

private:
    std::shared_ptr<WorkPlan> m_plan;
};
