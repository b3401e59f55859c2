#include "IStartupManager.h"

#include <QAtomicPointer>

namespace {
QAtomicPointer<IStartupManager> registeredStartupManager;
}

IStartupManager::~IStartupManager()
{
    // A manager that goes away must not be reached through instance().
    registeredStartupManager.testAndSetOrdered(this, nullptr);
}

IStartupManager *IStartupManager::instance()
{
    return registeredStartupManager.loadAcquire();
}

void IStartupManager::setInstance(IStartupManager *manager)
{
    registeredStartupManager.storeRelease(manager);
}
