#pragma once

#include <QObject>
#include <QScopedPointer>
#include <QString>
#include <QVector>

#include "localData/Event.h"
#include "openapi/OApiEvent.h"
#include "remote/ApiError.h"

class OApiRequestEvents;

// Sends usage events to the web service's events endpoint, in batches of at
// most 150, and reports the last sequence number of each delivered batch.
// One batch is in flight at a time; events given meanwhile are ignored (the
// event log keeps them unsent and offers them again).
class RemoteEventsProxy : public QObject
{
    Q_OBJECT

public:
    static const int MaximumBatchSize = 150;

    RemoteEventsProxy(const QString &sessionId, QObject *parent = nullptr);
    ~RemoteEventsProxy() override;

    virtual void sendEvents(const QVector<Event> &events);
    QString sessionId() const { return m_sessionId; }

    // The API record of an event: names and property keys are the key names
    // of the event's type and attributes, times in milliseconds.
    OApiEvent eventToOApiEvent(const Event &event) const;

signals:
    void eventsSendSucceeded(qulonglong lastIdProcessed);
    void eventsSendFailed();
    void eventSend();

private slots:
    void gotSendResult();
    void sendFailed(const ApiError &apiError);
    void sendEvent();

private:
    QString m_sessionId;
    int m_lastIdProcessed = 0;
    QVector<Event> m_queue;
    QScopedPointer<OApiRequestEvents> m_request;
};

// Seconds as milliseconds, without overflow.
quint64 secsToMsecs(unsigned int seconds);
