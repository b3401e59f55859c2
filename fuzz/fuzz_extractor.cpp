// libFuzzer entry: the input as pages of styled lines behind a reader, every
// field of the rule-based extractor and its references asked of it.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "ExtractorFuzzInput.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/DebugLog.h"

// The reference models live in the core library; the import pipeline
// registers them before it extracts, as this target does.
static void initExtractorFuzzModels()
{
    Q_INIT_RESOURCE(OldMetadataExtraction);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Level 0 is always written, so the threshold goes below it.
    static const bool ready = [] {
        applicationDebugLog()->setLogLevel(static_cast<DebugLog::LogLevel>(-1));
        initExtractorFuzzModels();
        return true;
    }();
    Q_UNUSED(ready);
    static ExtractorFuzzFixture fixture;
    const QString failure = checkExtractorFuzzInput(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), fixture);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
