#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>

#include "remote/ApiTasklet.h"

// Runs tasklets from the event loop: one start per pass, re-arming itself
// only while fewer than 100 run, and forgetting each one in a later pass
// after it reported its end.
class ApiWorkQueue : public QObject
{
    Q_OBJECT

public:
    explicit ApiWorkQueue(QObject *parent = nullptr);

    void addTask(const QSharedPointer<ApiTasklet> &task);
    // Drops the pending tasklets and cancels the running ones; their late
    // ends are ignored.
    void clearQueue();

private slots:
    void processNextTask();
    void taskFinished(ApiTasklet::Pointer task);

private:
    void armIfBelowLimit();

    QList<QSharedPointer<ApiTasklet>> m_pending;
    QHash<ApiTasklet *, QSharedPointer<ApiTasklet>> m_running;
    QTimer *m_timer;
    bool m_clearing = false;
};
