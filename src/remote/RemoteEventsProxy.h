#pragma once

#include <QObject>
#include <QString>
#include <QVector>

#include "localData/Event.h"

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

signals:
    void eventsSendSucceeded(qulonglong lastIdProcessed);
    void eventsSendFailed();
    void eventSend();

private slots:
    void sendEvent();

private:
    QString m_sessionId;
    int m_lastIdProcessed = 0;
    QVector<Event> m_queue;
};
