#pragma once

#include <QAtomicInt>
#include <QMetaType>
#include <QRunnable>
#include <QSharedPointer>
#include <QString>

// A unit of work for a TaskThread. The thread calls exactly one of run() or
// cancel() per enqueue, then finish(). A larger priority runs earlier.
class Task : public QRunnable
{
public:
    using Pointer = QSharedPointer<Task>;

    enum State { Created = 0, Queued = 1, Finished = 2 };

    Task();

    void run() override = 0;
    ~Task() override;
    virtual void finish();
    // May be called from another thread while run() goes on; subclasses keep
    // their own cancel thread-safe.
    virtual void cancel();

    bool isCanceled() const { return m_canceled.loadAcquire() > 0; }

    State state() const { return static_cast<State>(m_state.loadAcquire()); }
    // Returns the previous state.
    State setState(State state);

    // Set before the task is queued; a later change does not move it.
    int priority() const { return m_priority; }
    void setPriority(int priority) { m_priority = priority; }

    // The class name of the concrete task, for the log.
    QString name() const;

private:
    QAtomicInt m_canceled;
    QAtomicInt m_state {Created};
    int m_priority = 0;
};

bool taskPriorityGreaterThan(const Task::Pointer &a, const Task::Pointer &b);

Q_DECLARE_METATYPE(Task::Pointer)
