#pragma once

#include <QObject>
#include <QPointer>

#include "localData/Event.h"
#include "localData/EventLog.h"

class PdfViewer;
class QTimer;

// Records the page changes of one viewer tab, but only for pages the reader
// stays on for two seconds: a burst of page turns gives one event, for the
// last page reached.
class EventLogPageChanges : public QObject
{
    Q_OBJECT

public:
    EventLogPageChanges(PdfViewer *viewer, QObject *parent = nullptr);

    // Null records nothing.
    void setEventLog(EventLog *log) { m_eventLog = log; }

public slots:
    void currentPageChanged(int page);

private slots:
    void registerPageChanged();

private:
    // Guarded: the log belongs to a library, which may close first.
    QPointer<EventLog> m_eventLog;
    QTimer *m_quietTimer = nullptr;
    Event m_pendingEvent;
    PdfViewer *m_viewer;
};
