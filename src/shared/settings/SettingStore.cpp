#include "SettingStore.h"

#include <atomic>

namespace {

std::atomic<quint64> &settingStoreChangeCounter()
{
    static std::atomic<quint64> counter {0};
    return counter;
}

} // namespace

SettingStore::~SettingStore() = default;

quint64 SettingStore::changeCount()
{
    return settingStoreChangeCounter().load(std::memory_order_acquire);
}

void SettingStore::markChanged()
{
    settingStoreChangeCounter().fetch_add(1, std::memory_order_acq_rel);
}
