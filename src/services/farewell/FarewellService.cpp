/*
 * Hands out one shared service for the process, whose createWorker() makes a separate Fareweller
 * for each call, and keeps a second, replaceable service pointer behind a mutex.
 */
#include "services/farewell/FarewellService.h"

#include <QMutex>

#include "services/farewell/Fareweller.h"

namespace {

QMutex &farewellOverwriteMutex()
{
    static QMutex mutex;
    return mutex;
}

QExplicitlySharedDataPointer<FarewellService> &farewellOverwritten()
{
    static QExplicitlySharedDataPointer<FarewellService> service;
    return service;
}

} // namespace

FarewellService::FarewellService() = default;

FarewellService::~FarewellService() = default;

QExplicitlySharedDataPointer<FarewellService> FarewellService::instance()
{
    // Made once, also when threads ask at the same time; kept to the end.
    static const QExplicitlySharedDataPointer<FarewellService> service(new FarewellService);
    return service;
}

QExplicitlySharedDataPointer<FarewellService>
FarewellService::setOverwritten(QExplicitlySharedDataPointer<FarewellService> service)
{
    // Held over both the read and the write, so that of two callers at once the second gets back
    // what the first stored. The first call of all returns a null pointer.
    QMutexLocker locker(&farewellOverwriteMutex());
    QExplicitlySharedDataPointer<FarewellService> previous = farewellOverwritten();
    farewellOverwritten() = std::move(service);
    return previous;
}

std::shared_ptr<Fareweller> FarewellService::createWorker() const
{
    return std::make_shared<Fareweller>();
}

#include "moc_FarewellService.cpp"
