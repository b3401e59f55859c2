/*
 * Fills the caller's buffer from the system generator, one 32-bit draw per step; a count of 0
 * succeeds without drawing.
 */
#include "RandUtils.h"

#include <QRandomGenerator>

#include <cstring>

bool RandUtils::getRandomBytes(void *buffer, int count)
{
    if (!buffer || count < 0)
        return false;
    auto *bytes = static_cast<unsigned char *>(buffer);
    QRandomGenerator *generator = QRandomGenerator::system();
    while (count > 0) {
        const quint32 value = generator->generate();
        // Ten bytes take 4, 4 and 2.
        const int n = count < 4 ? count : 4;
        std::memcpy(bytes, &value, static_cast<size_t>(n));
        bytes += n;
        count -= n;
    }
    return true;
}
