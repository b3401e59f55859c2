#pragma once

#include <functional>

#include "data/Document.h"
#include "data/DocumentObserver.h"

class Filter;

// Takes the calls that reach a filter on a thread it does not live on
// (document observer call-backs, a folder's document call-backs) and runs
// them on the filter's thread, in the order they were sent across all
// filters of that thread, each receiving filter re-counting them in one
// batch. One instance per filter; the pending calls are shared.
class FilterCallQueue : public DocumentObserver::ThreadHandOver
{
public:
    explicit FilterCallQueue(Filter *filter);
    // Drops the filter's pending calls.
    ~FilterCallQueue() override;

    FilterCallQueue(const FilterCallQueue &) = delete;
    FilterCallQueue &operator=(const FilterCallQueue &) = delete;

    bool handsOver() const override;
    void post(const Document::Pointer &document, std::function<void()> call,
              bool whileObserved) override;

    // Runs every pending call for filters of the current thread; returns
    // how many ran.
    static int runPending();

private:
    Filter *m_filter;
};
