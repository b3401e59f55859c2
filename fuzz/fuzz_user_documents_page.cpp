// libFuzzer entry: bytes read as a document listing page straight from the
// text and as parsed JSON; the two readings must agree exactly.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "UserDocumentsFuzzInput.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Level 0 is always written, so the threshold goes below it.
    static const bool quiet = [] {
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        return true;
    }();
    Q_UNUSED(quiet);
    // A copy, so that the readers see the terminating zero every body
    // received from the network has.
    const QString failure = userDocumentsPageDifferences(
            QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
