#include "FatalError.h"

#include "libCorvanta/UtilityLog.h"

#include <QAtomicPointer>

#include <cstdio>
#include <cstdlib>

namespace {
QAtomicPointer<void> fatalErrorHandler;
}

void FatalError::setHandler(Handler handler)
{
    fatalErrorHandler.storeRelease(reinterpret_cast<void *>(handler));
}

void FatalError::fail(const QString &message)
{
    // Standard error always gets the message: the handler may itself be what
    // is broken.
    std::fprintf(stderr, "Fatal error: %s\n", message.toLocal8Bit().constData());
    std::fflush(stderr);
    UtilityLog::write(QStringLiteral("Fatal error: ") + message);
    if (auto handler = reinterpret_cast<Handler>(fatalErrorHandler.loadAcquire()))
        handler(message);
    std::abort();
}
