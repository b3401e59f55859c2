#pragma once

// Every test source is compiled with this header included first (see
// corvanta_add_test_area), so QTRY_VERIFY, QTRY_COMPARE and their _WITH_TIMEOUT
// forms give up after their limit stretched by TestTime::factor(): the same
// limits as written on a quiet machine, more room on a busy one or under a
// sanitizer. They still end as soon as the expression holds.

#include <QtTest/qtestcase.h>

#include "common/TestTime.h"

#undef QTRY_IMPL
#define QTRY_IMPL(expr, timeout)                                                                   \
    const int qt_test_timeoutValue = TestTime::scaled(timeout);                                    \
    const int qt_test_step = qt_test_timeoutValue < 350 ? qt_test_timeoutValue / 7 + 1 : 50;       \
    {                                                                                              \
        QTRY_LOOP_IMPL((expr), qt_test_timeoutValue, qt_test_step);                                \
    }                                                                                              \
    QTRY_TIMEOUT_DEBUG_IMPL((expr), qt_test_timeoutValue, qt_test_step)
