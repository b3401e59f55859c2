// libFuzzer entry: any bytes (any encoding, any line ends) through the
// Ovid/Medlars reader and the conversion of its records.
#include "RisFuzzInput.h"
#include "TaggedLineFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    return runTaggedLineFuzzInput(checkOvidMedlarsFuzzInput, data, size);
}
