/*
 * Measures the gap between inputs as they pass through an event filter. No timer runs, so a pause
 * is recorded only when the input that ends it arrives.
 */
#include "ui/mainWindow/InactivityDetector.h"

#include <QEvent>

#include "localData/EventUtils.h"

static int s_inactivityDetectorThreshold = 600;

InactivityDetector::InactivityDetector(EventLog *log, QObject *parent)
    : QObject(parent)
    , m_eventLog(log)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
    // Creation counts as an input, giving the first event a start to measure from.
    m_lastInput = m_clock();
}

void InactivityDetector::setEventLog(EventLog *log)
{
    m_eventLog = log;
}

void InactivityDetector::setInactivityThreshold(int seconds)
{
    s_inactivityDetectorThreshold = seconds;
}

int InactivityDetector::inactivityThreshold()
{
    return s_inactivityDetectorThreshold;
}

void InactivityDetector::setClock(const Clock &clock)
{
    m_clock = clock;
    m_lastInput = m_clock();
}

bool InactivityDetector::eventFilter(QObject *, QEvent *event)
{
    if (event->type() != QEvent::HoverMove && event->type() != QEvent::KeyPress)
        return false;
    const QDateTime now = m_clock();
    const qint64 seconds = m_lastInput.secsTo(now);
    // At a threshold of 600, a gap of 599 seconds records nothing and one of 600 records 600.
    if (seconds >= s_inactivityDetectorThreshold && m_eventLog)
        EventUtils::recordInactivityPeriod(m_eventLog, int(seconds));
    // Moves on even without a log, so a log set later is not charged with earlier time.
    m_lastInput = now;
    return false;
}

#include "moc_InactivityDetector.cpp"
