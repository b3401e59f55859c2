#pragma once

#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "data/Document.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

// The body of a tagged-line fuzz target: runs the input through the check
// and stops the run with its message when the check fails.
inline int runTaggedLineFuzzInput(QString (*check)(const QByteArray &), const uint8_t *data,
                                  size_t size)
{
    // Warnings about bad input are expected by the thousand; writing them
    // would only slow the run. Level 0 is always written, so the threshold
    // goes below it.
    static const bool ready = [] {
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        Document::initClass();
        return true;
    }();
    Q_UNUSED(ready);
    const QString failure
            = check(QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
