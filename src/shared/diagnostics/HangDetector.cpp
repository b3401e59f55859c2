/*
 * Runs a second thread whose helper posts pings to this object's event loop. respondToPing()
 * answers them unless the delegate denies progress, and handleHang() passes a missing answer on to
 * the delegate.
 */
#include "HangDetector.h"

#include <QThread>

#include "libCorvanta/FatalError.h"
#include "shared/diagnostics/HangDetectorHelper.h"
#include "shared/jobs/HandOverOrder.h"

HangDetector::Delegate::~Delegate() = default;

bool HangDetector::Delegate::didMakeProgress()
{
    return true;
}

HangDetector::HangDetector(Delegate *delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(delegate)
    , m_helperThread(new QThread)
    , m_helper(new HangDetectorHelper(this))
{
    m_helper->moveToThread(m_helperThread);
}

HangDetector::~HangDetector()
{
    // The thread must have finished before the helper is deleted, because pings and their timers
    // run there.
    m_helperThread->quit();
    m_helperThread->wait();
    delete m_helper;
    delete m_helperThread;
}

void HangDetector::start()
{
    CORVANTA_ASSERT(m_delegate);
    m_helperThread->start(QThread::InheritPriority);
    HandOverOrder::post(m_helper, [this] {
        // Queued, so that ping() runs on the helper's thread and starts its timer there.
        QMetaObject::invokeMethod(m_helper, &HangDetectorHelper::ping, Qt::QueuedConnection);
    });
}

void HangDetector::respondToPing()
{
    if (m_delegate->didMakeProgress())
        m_helper->acknowledgePing();
}

void HangDetector::handleHang()
{
    qWarning("App hung");
    if (m_delegate)
        m_delegate->hangDetected(this);
}

#include "moc_HangDetector.cpp"
