#pragma once

#include <QtTest/qtestsystem.h>

// Limits of the tests' waits, stretched for the machine they run on. A wait
// ends as soon as its event or state arrives; the limit only says when to
// give up, so a slow machine needs longer limits, never longer sleeps.
//
// The factor is CORVANTA_TEST_TIME_FACTOR when set (a number, 1 or more);
// otherwise 3 under a sanitizer, times the load per usable core while that
// is above one (the last minute's average or the processes running now,
// whichever is larger), so a machine shared with other builds gets more
// room. It is read again every few seconds and only ever grows.
namespace TestTime {

double factor();

// 3 in a build with a sanitizer, 1 otherwise: how much more processor time
// the same work takes there, whatever the machine's load.
double sanitizerFactor();

// The limit to give a wait that takes moments on a quiet machine.
int scaled(int milliseconds);

// The limit of QSignalSpy::wait() and QTest::qWaitFor() without one.
inline int defaultLimit()
{
    return scaled(5000);
}

// QTest::qWaitFor() with its limit scaled: true as soon as the predicate
// holds, false when it still does not after the limit.
template<typename Predicate>
bool waitFor(Predicate predicate, int timeoutMs = 5000)
{
    return QTest::qWaitFor(predicate, scaled(timeoutMs));
}

} // namespace TestTime
