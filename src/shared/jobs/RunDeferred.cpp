/*
 * Pairs each deferred runnable with one queued runNext() call, which takes the oldest from the
 * list.
 */
#include "shared/jobs/RunDeferred.h"

#include <QCoreApplication>
#include <QRunnable>

namespace {
RunDeferred *runDeferredInstance = nullptr;
}

RunDeferred::RunDeferred(QObject *parent)
    : QObject(parent)
{
    const int index = metaObject()->indexOfSlot("runNext()");
    m_runNext = metaObject()->method(index);
}

RunDeferred *RunDeferred::instance()
{
    if (!runDeferredInstance)
        runDeferredInstance = new RunDeferred(QCoreApplication::instance());
    return runDeferredInstance;
}

RunDeferred::~RunDeferred()
{
    // The instance pointer is cleared only after this loop, so work that a runnable defers through
    // instance() meanwhile is run here too.
    while (!m_runnables.isEmpty())
        runAndRelease(m_runnables.takeFirst());
    if (runDeferredInstance == this)
        runDeferredInstance = nullptr;
}

void RunDeferred::defer(QRunnable *runnable)
{
    m_runnables.append(runnable);
    m_runNext.invoke(this, Qt::QueuedConnection);
}

void RunDeferred::runNext()
{
    if (!m_runnables.isEmpty())
        runAndRelease(m_runnables.takeFirst());
}

void RunDeferred::runAndRelease(QRunnable *runnable)
{
    runnable->run();
    // The flag is read after run(), so a runnable must not delete itself there.
    if (runnable->autoDelete())
        delete runnable;
}

#include "moc_RunDeferred.cpp"
