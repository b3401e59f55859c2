#include "remote/ApiWorkQueue.h"

namespace {
const int maximumRunningTasks = 100;
}

ApiWorkQueue::ApiWorkQueue(QObject *parent)
    : QObject(parent)
    , m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(0);
    connect(m_timer, &QTimer::timeout, this, &ApiWorkQueue::processNextTask, Qt::QueuedConnection);
}

void ApiWorkQueue::addTask(const QSharedPointer<ApiTasklet> &task)
{
    m_pending.append(task);
    if (!m_timer->isActive() && !m_clearing)
        m_timer->start();
}

void ApiWorkQueue::clearQueue()
{
    m_clearing = true;
    m_timer->stop();
    m_pending.clear();
    const QHash<ApiTasklet *, QSharedPointer<ApiTasklet>> running = m_running;
    for (const QSharedPointer<ApiTasklet> &task : running)
        task->cancel();
    m_running.clear();
    m_clearing = false;
    if (!m_pending.isEmpty())
        m_timer->start();
}

void ApiWorkQueue::processNextTask()
{
    m_timer->stop();
    if (m_pending.isEmpty())
        return;
    const QSharedPointer<ApiTasklet> task = m_pending.takeFirst();
    m_running.insert(task.data(), task);
    connect(task.data(), &ApiTasklet::taskFinished, this, &ApiWorkQueue::taskFinished,
            Qt::QueuedConnection);
    task->run();
    armIfBelowLimit();
}

void ApiWorkQueue::taskFinished(ApiTasklet::Pointer task)
{
    if (m_clearing)
        return;
    m_running.remove(task);
    armIfBelowLimit();
}

void ApiWorkQueue::armIfBelowLimit()
{
    if (m_running.size() < maximumRunningTasks)
        m_timer->start();
}

#include "moc_ApiWorkQueue.cpp"
