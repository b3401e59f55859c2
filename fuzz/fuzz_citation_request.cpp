// libFuzzer entry: raw request bytes through the local HTTP server's parser
// and routing into the citation routes.
#include "CitationFuzzInput.h"
#include "CitationFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runCitationFuzzInput(checkCitationRequestFuzzInput, data, size);
}
