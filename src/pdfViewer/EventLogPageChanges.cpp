/*
 * Logs a page change only after 2000 ms without another one: each change restarts the timer and
 * replaces the pending event, so leafing quickly through pages 3, 4 and 5 registers only page 5.
 */
#include "EventLogPageChanges.h"

#include <QTimer>

#include "localData/EventUtils.h"
#include "pdfViewer/PdfViewerEventUtils.h"

EventLogPageChanges::EventLogPageChanges(PdfViewer *viewer, QObject *parent)
    : QObject(parent)
    , m_viewer(viewer)
{ }

void EventLogPageChanges::currentPageChanged(int page)
{
    if (!m_quietTimer) {
        m_quietTimer = new QTimer(this);
        m_quietTimer->setObjectName(QStringLiteral("pageChangeQuietTimer"));
        m_quietTimer->setSingleShot(true);
        connect(m_quietTimer, &QTimer::timeout, this, &EventLogPageChanges::registerPageChanged);
    }
    m_quietTimer->start(2000);
    // Created now, not at the timeout, so that it is made from the viewer as it is at the change.
    m_pendingEvent = PdfViewerEventUtils::createPdfPageChangedEvent(m_viewer, page);
}

void EventLogPageChanges::registerPageChanged()
{
    if (m_eventLog)
        EventUtils::registerEvent(m_eventLog, m_pendingEvent);
}

#include "moc_EventLogPageChanges.cpp"
