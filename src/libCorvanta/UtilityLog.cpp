#include "UtilityLog.h"

#include <QAtomicPointer>

#include <cstdio>

namespace {

void standardErrorSink(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
}

QAtomicPointer<void> utilityLogSink;

} // namespace

void UtilityLog::setSink(Sink sink)
{
    utilityLogSink.storeRelease(reinterpret_cast<void *>(sink));
}

void UtilityLog::write(const QString &message)
{
    auto sink = reinterpret_cast<Sink>(utilityLogSink.loadAcquire());
    (sink ? sink : standardErrorSink)(message);
}
