#include "SettingStore.h"

#include <atomic>

namespace {

// Changes begun and changes ended, process-wide. Equal counts mean no change
// is under way; a count of begun changes then names the state.
struct SettingStoreChangeCounters
{
    std::atomic<quint64> begun {0};
    std::atomic<quint64> ended {0};
};

SettingStoreChangeCounters &settingStoreChangeCounters()
{
    static SettingStoreChangeCounters counters;
    return counters;
}

} // namespace

SettingStore::~SettingStore() = default;

SettingStore::ChangeScope::ChangeScope()
{
    settingStoreChangeCounters().begun.fetch_add(1);
}

SettingStore::ChangeScope::~ChangeScope()
{
    settingStoreChangeCounters().ended.fetch_add(1);
}

bool SettingStore::stableState(quint64 *tag)
{
    // Ended is read first: as no change ends before it begins, equal counts
    // mean none was under way when begun was read.
    SettingStoreChangeCounters &counters = settingStoreChangeCounters();
    const quint64 ended = counters.ended.load();
    *tag = counters.begun.load();
    return *tag == ended;
}
