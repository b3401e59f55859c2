/*
 * Keeps one ping open at a time: ping() marks the counter, queues the answer method on the
 * detector's thread and times its own next run, which checks whether the mark is gone.
 */
#include "HangDetectorHelper.h"

#include <QTimer>

#include "shared/diagnostics/HangDetector.h"
#include "shared/jobs/HandOverOrder.h"

HangDetectorHelper::HangDetectorHelper(HangDetector *detector)
    : m_detector(detector)
    , m_answerMethod(detector->metaObject()->method(
              detector->metaObject()->indexOfMethod("respondToPing()")))
{ }

void HangDetectorHelper::ping()
{
    if (m_answerCounter.loadAcquire() == m_sentinel) {
        // No answer since the previous ping; report once and stop pinging.
        m_detector->handleHang();
        return;
    }
    // An answer turns -1 into 0, so the next ping goes on. The mark is set before posting, or it
    // could overwrite a quick answer.
    m_answerCounter.storeRelease(m_sentinel);
    HandOverOrder::post(m_detector,
                        [this] { m_answerMethod.invoke(m_detector, Qt::QueuedConnection); });
    QTimer::singleShot(m_detector->delay(), this, &HangDetectorHelper::ping);
}

#include "moc_HangDetectorHelper.cpp"
