// libFuzzer entry: the lines of the input as reference strings through the
// tokenizer, the recogniser over the test JournalArticle model and the
// author splitting.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "HmmTestModel.h"
#include "ReferenceFuzzInput.h"
#include "old-metadata-extraction/HmmReferenceRecognizer.h"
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
    static ShippedModelsHidden shippedModelsHidden;
    static HmmModelResource model(hmmJournalArticleModelText());
    static HmmReferenceRecognizer recognizer;
    if (recognizer.GetModels().isEmpty()) {
        std::fprintf(stderr, "no reference model: %s\n", model.error().toUtf8().constData());
        std::abort();
    }
    const QString failure = checkReferenceFuzzInput(
            QByteArray::fromRawData(reinterpret_cast<const char *>(data), int(size)), recognizer);
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        std::abort();
    }
    return 0;
}
