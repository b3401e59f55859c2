#pragma once

#include <QList>
#include <QMetaMethod>
#include <QObject>

class QRunnable;

// Runs runnables one at a time on a later turn of the main thread's event
// loop, for work that must wait until the current event has been handled.
// Main thread only; one instance per process.
class RunDeferred : public QObject
{
    Q_OBJECT

public:
    static RunDeferred *instance();

    // Runs what is still deferred, in order.
    ~RunDeferred() override;

    void defer(QRunnable *runnable);

private slots:
    void runNext();

private:
    explicit RunDeferred(QObject *parent);

    static void runAndRelease(QRunnable *runnable);

    QList<QRunnable *> m_runnables;
    QMetaMethod m_runNext;
};
