#include "services/farewell/FarewellThread.h"

#include <QCoreApplication>

#include "services/farewell/FarewellJobScheduler.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/Fareweller.h"
#include "shared/jobs/HandOverOrder.h"

FarewellThread::FarewellThread(std::shared_ptr<Fareweller> worker)
    : m_worker(std::move(worker))
{
    // Released on the thread that made it, once the run has ended. finished
    // is emitted on the ending thread, which hands the queued release over.
    connect(
            this, &QThread::finished, this,
            [this] {
                HandOverOrder::post(this, [this] {
                    QMetaObject::invokeMethod(this, &QObject::deleteLater, Qt::QueuedConnection);
                });
            },
            Qt::DirectConnection);
    if (QCoreApplication *application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &FarewellThread::stopForQuit);
}

FarewellThread::~FarewellThread()
{
    // Only reached after the run has ended, but never leave a running thread.
    stopForQuit();
}

void FarewellThread::run()
{
    auto scheduler = std::make_unique<FarewellJobScheduler>(m_worker->internalNotifier());
    scheduler->execute();
    emit m_worker->internalNotifier()->done();
    scheduler.reset();
}

void FarewellThread::cancel()
{
    m_cancelled = true;
    requestInterruption();
    quit(); // ends the loop the running job waits in
}

bool FarewellThread::currentWasCancelled()
{
    const auto *thread = qobject_cast<FarewellThread *>(QThread::currentThread());
    return thread && thread->m_cancelled;
}

void FarewellThread::stopForQuit()
{
    if (!isRunning())
        return;
    // Ends the job's wait for a reply and every later one; the scheduler
    // then stops, reports and says done.
    requestInterruption();
    quit();
    wait();
}

#include "moc_FarewellThread.cpp"
