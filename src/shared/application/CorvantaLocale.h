#pragma once

#include <QString>

// Texts for quantities shown to the user.
class CorvantaLocale
{
public:
    // "1023 bytes", "1.0 KB", "5120 MB": bytes below 1024, kilobytes below a
    // megabyte, megabytes from there on, with the given number of decimals.
    static QString formatByteSize(quint64 bytes, int precision);
};
