// libFuzzer entry: BibTeX bytes through the reader, and the same bytes as
// text through the LaTeX decoder and encoder.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "BibtexFuzzInput.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Warnings about bad input are expected by the thousand; writing them
    // would only slow the run.
    // Level 0 is always written, so the threshold goes below it.
    static const bool quiet = [] {
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        return true;
    }();
    Q_UNUSED(quiet);
    const QString failure = checkBibtexFuzzInput(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
