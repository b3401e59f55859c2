// libFuzzer entry: any text through the Zotero note conversion and the
// field, date, name and tag rules of an item.
#include "TaggedLineFuzzEntry.h"
#include "ZoteroFuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runTaggedLineFuzzInput(checkZoteroFuzzInput, data, size);
}
