// libFuzzer entry: citation objects and field codes as the citation routes
// read them into clusters.
#include "CitationFuzzInput.h"
#include "CitationFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runCitationFuzzInput(checkCitationObjectFuzzInput, data, size);
}
