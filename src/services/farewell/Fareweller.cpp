/*
 * Ties one export's notifiers to its thread: start() gives the thread shared ownership of the
 * worker, and cancel() reaches the thread through a QPointer.
 */
#include "services/farewell/Fareweller.h"

#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/FarewellThread.h"

Fareweller::Data::Data()
    : notifier(new FarewellNotifierInternal)
    , userNotifier(new FarewellNotifier)
{
    notifier->forwardTo(userNotifier);
}

Fareweller::Data::~Data()
{
    notifier->disconnect();
    delete notifier;
    userNotifier->disconnect();
    delete userNotifier;
}

Fareweller::Fareweller()
    : m_data(new Data)
{ }

Fareweller::~Fareweller() = default;

FarewellNotifier *Fareweller::notifier() const
{
    return m_data->userNotifier;
}

FarewellNotifierInternal *Fareweller::internalNotifier() const
{
    return m_data->notifier;
}

void Fareweller::start()
{
    // Taken before the thread is made, so a throw here leaves no thread behind.
    std::shared_ptr<Fareweller> self = shared_from_this();
    auto *thread = new FarewellThread(std::move(self));
    m_data->thread = thread;
    thread->start(QThread::InheritPriority);
}

void Fareweller::cancel()
{
    // Null before start() and again once the thread has deleted itself; cancelling then does
    // nothing.
    if (m_data->thread)
        m_data->thread->cancel();
}
