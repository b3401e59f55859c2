#pragma once

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QThread>

#include <functional>

// How long the window's thread stays away from its event loop at a time:
// the action itself (as a handler of one event would run it), then each
// pass of the loop (posted events, layout steps, paints) until no pass has
// taken a millisecond for a while (timers of other objects may keep the
// loop turning at no cost) and, where given, until shown() holds: work a
// worker hands back to the window comes in later.
namespace WindowThreadBlocks {

// The longest of those stretches, in nanoseconds.
inline qint64 longestNs(const std::function<void()> &action, int quietMs = 200, int limitMs = 20000,
                        const std::function<bool()> &shown = {})
{
    QElapsedTimer step;
    step.start();
    action();
    qint64 longest = step.nsecsElapsed();
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer overall;
    overall.start();
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    while ((quiet.elapsed() < quietMs || (shown && !shown())) && overall.elapsed() < limitMs) {
        step.restart();
        const bool worked = dispatcher->processEvents(QEventLoop::AllEvents);
        const qint64 taken = step.nsecsElapsed();
        longest = qMax(longest, taken);
        if (taken >= 1000000)
            quiet.restart();
        else if (!worked)
            QThread::msleep(1);
    }
    return longest;
}

} // namespace WindowThreadBlocks
