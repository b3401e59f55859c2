// libFuzzer entry: bytes as tagged text, and as text with a format stream
// made from the same bytes, through the metadata extractor's tokenizer,
// feature detectors and author line parser.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "MetadataFuzzInput.h"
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
    const QString failure = checkMetadataFuzzInput(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
