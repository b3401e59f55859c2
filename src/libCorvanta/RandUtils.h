#pragma once

// Random bytes from the system's secure source.
namespace RandUtils {

bool getRandomBytes(void *buffer, int count);

} // namespace RandUtils
