// libFuzzer entry: EndNote XML bytes through the reader, and the documents
// read through the exporter and the reader again.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "EndnoteXmlFuzzInput.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Skipped links are logged at level 0; writing them would only slow the
    // run, so the threshold goes below it.
    static const bool quiet = [] {
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        return true;
    }();
    Q_UNUSED(quiet);
    const QString failure = checkEndnoteXmlFuzzInput(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
