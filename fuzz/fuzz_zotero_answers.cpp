// libFuzzer entry: bytes read as JSON and then as every Zotero list and
// write answer; each reading must end cleanly and what reads must read
// alike again from what it writes.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "ZoteroAnswerFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString problem
            = zoteroAnswerProblems(QByteArray(reinterpret_cast<const char *>(data), int(size)));
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "%s\n", problem.toUtf8().constData());
        std::abort();
    }
    return 0;
}
