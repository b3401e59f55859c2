#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMetaObject>
#include <QSharedPointer>
#include <QString>
#include <QThread>
#include <QThreadPool>

#include "data/Notification.h"

// Cuts the load of a library on the GUI thread into slices, so that the
// loading dialog repaints and shows how far the load got. The loops of the
// load report each unit of work to pass(); once a slice has run its time,
// the thread returns to the event loop for one round and the notification
// shows the units done. A quit asked for during that round
// (QCoreApplication::quit ends every running event loop) cancels the load:
// from then on pass() answers false at once and the loops stop.
//
// One slicer a thread at a time; while it lives, the static calls reach it,
// and without one they cost a thread-local look-up. Defined here in full:
// the calls sit in the innermost loops of the load.
class LoadSlicer
{
public:
    // The longest a slice runs before the event loop gets its round.
    static const int SliceMs = 20;
    // The notification shows progress at least this often.
    static const int ProgressMs = 100;

    // Reports on the notification (null: none); gives it back its text and
    // busy state at the end.
    explicit LoadSlicer(const QSharedPointer<Notification> &notification)
        : m_notification(notification)
        , m_outer(running())
    {
        running() = this;
        if (m_notification) {
            m_baseText = m_notification->text();
            m_baseBusy = m_notification->isBusy();
        }
        m_slice.start();
        m_sinceProgress.start();
    }

    ~LoadSlicer()
    {
        running() = m_outer;
        if (m_notification && m_stageStarted) {
            m_notification->setText(m_baseText);
            m_notification->setBusy(m_baseBusy);
        }
    }

    LoadSlicer(const LoadSlicer &) = delete;
    LoadSlicer &operator=(const LoadSlicer &) = delete;

    static LoadSlicer *current() { return running(); }

    // The text of the stage now running, with "%L1" for the units it did.
    static void startStage(const QString &progressText)
    {
        LoadSlicer *slicer = running();
        if (!slicer)
            return;
        // The stage left shows how far it got; the new one shows itself
        // once it has done a unit, so the dialog never reads "0".
        if (slicer->m_stageStarted && slicer->m_done > slicer->m_shownDone)
            slicer->showProgress();
        slicer->m_stage = progressText;
        slicer->m_stageStarted = true;
        slicer->m_done = 0;
        slicer->m_shownDone = 0;
        if (slicer->m_notification && !slicer->m_notification->isBusy())
            slicer->m_notification->setBusy(true);
    }

    // Counts units of the stage; false once the load was cancelled.
    static bool pass(int units = 1)
    {
        LoadSlicer *slicer = running();
        return !slicer || slicer->passUnits(units);
    }

    // One small step that is not a unit of the stage (an entry of a set the
    // load builds): as pass() for the slice, the progress shown unchanged.
    static bool step()
    {
        LoadSlicer *slicer = running();
        if (!slicer)
            return true;
        if (!slicer->m_cancelled)
            slicer->countClockRead(1);
        return !slicer->m_cancelled;
    }

    // Between two steps that are not counted in units: ends the slice when
    // it has run its time. False once the load was cancelled.
    static bool checkpoint()
    {
        LoadSlicer *slicer = running();
        if (!slicer)
            return true;
        if (!slicer->m_cancelled && slicer->m_slice.elapsed() >= SliceMs)
            slicer->endSlice();
        return !slicer->m_cancelled;
    }

    // Ends the slice now, before a step that cannot be cut, so that the
    // step does not add to a slice that has already run part of its time;
    // only in a load already cut into slices: one that runs in a single
    // slice is short, and gets no round of the event loop it had not
    // (the window's objects may not expect one while a store is being
    // built). False once the load was cancelled.
    static bool breakSlice()
    {
        LoadSlicer *slicer = running();
        if (!slicer)
            return true;
        if (!slicer->m_cancelled && slicer->m_slices > 0)
            slicer->endSlice();
        return !slicer->m_cancelled;
    }

    // Whether the running load was cancelled (false with none running).
    static bool cancelled()
    {
        LoadSlicer *slicer = running();
        return slicer && slicer->m_cancelled;
    }

    // Waits for the pool's tasks, giving the event loop its rounds. A
    // cancelled load waits too: the tasks use what the caller owns.
    static void waitForDone(QThreadPool *pool)
    {
        LoadSlicer *slicer = running();
        if (!slicer) {
            pool->waitForDone();
            return;
        }
        while (!pool->waitForDone(SliceMs / 2))
            slicer->endSlice();
    }

    bool isCancelled() const { return m_cancelled; }
    // The slices the load was cut into, and the longest of them.
    int sliceCount() const { return m_slices; }
    qint64 longestSliceMs() const { return m_longestSliceMs; }

private:
    static LoadSlicer *&running()
    {
        static thread_local LoadSlicer *slicer = nullptr;
        return slicer;
    }

    bool passUnits(int units)
    {
        if (m_cancelled)
            return false;
        m_done += units;
        countClockRead(units);
        return !m_cancelled;
    }

    void countClockRead(int steps)
    {
        // Reading the clock costs more than a unit of the cheapest loops.
        m_sinceClockRead += steps;
        if (m_sinceClockRead < 64)
            return;
        m_sinceClockRead = 0;
        if (m_slice.elapsed() >= SliceMs)
            endSlice();
    }

    void endSlice()
    {
        ++m_slices;
        m_longestSliceMs = qMax(m_longestSliceMs, m_slice.elapsed());
        // A stage shows itself at its first slice that counted a unit.
        if (m_sinceProgress.elapsed() >= ProgressMs || (m_shownDone == 0 && m_done > 0))
            showProgress();
        if (!m_cancelled && QCoreApplication::instance()) {
            // One round of the event loop: what is pending now (the dialog's
            // repaint, timers due, input), then back. Only a quit ends the
            // round with another code.
            const int roundDone = 1;
            QEventLoop round;
            QMetaObject::invokeMethod(
                    &round, [&round] { round.exit(roundDone); }, Qt::QueuedConnection);
            if (round.exec() != roundDone) {
                m_cancelled = true;
                // With no event loop of the thread around the load (the
                // first window, made before the program's loop starts),
                // that loop would start afresh and the quit be lost: it is
                // asked for again, to end that loop as soon as it runs.
                if (QThread::currentThread()->loopLevel() == 0)
                    QMetaObject::invokeMethod(
                            QCoreApplication::instance(), [] { QCoreApplication::quit(); },
                            Qt::QueuedConnection);
            }
        }
        m_slice.restart();
    }

    void showProgress()
    {
        m_sinceProgress.restart();
        if (m_done == 0)
            return;
        m_shownDone = m_done;
        if (m_notification && !m_stage.isEmpty())
            m_notification->setText(m_baseText + QLatin1Char('\n') + m_stage.arg(m_done));
    }

    QSharedPointer<Notification> m_notification;
    QString m_baseText;
    bool m_baseBusy = false;
    bool m_stageStarted = false;
    QString m_stage;
    qint64 m_done = 0;
    qint64 m_shownDone = 0;
    int m_sinceClockRead = 0;
    QElapsedTimer m_slice;
    QElapsedTimer m_sinceProgress;
    bool m_cancelled = false;
    int m_slices = 0;
    qint64 m_longestSliceMs = 0;
    LoadSlicer *m_outer;
};
