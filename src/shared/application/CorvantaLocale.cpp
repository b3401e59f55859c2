#include "shared/application/CorvantaLocale.h"

QString CorvantaLocale::formatByteSize(quint64 bytes, int precision)
{
    constexpr quint64 kilobyte = 1024;
    constexpr quint64 megabyte = kilobyte * kilobyte;
    if (bytes < kilobyte)
        return QStringLiteral("%1 bytes").arg(bytes);
    if (bytes < megabyte)
        return QStringLiteral("%1 KB").arg(double(bytes) / kilobyte, 0, 'f', precision);
    return QStringLiteral("%1 MB").arg(double(bytes) / kilobyte / kilobyte, 0, 'f', precision);
}
