#include "shared/system/BitBucket.h"

BitBucket::BitBucket(QObject *parent)
    : QIODevice(parent)
{
    open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

bool BitBucket::isOpen() const
{
    return true;
}

qint64 BitBucket::readData(char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}

qint64 BitBucket::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    return maxSize;
}

#include "moc_BitBucket.cpp"
