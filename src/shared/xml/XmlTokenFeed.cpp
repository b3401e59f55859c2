/*
 * Hands the source's bytes on under a budget that tokenRead() refills; once it is spent, the next
 * read fails and bytesAvailable() reports nothing.
 */
#include "shared/xml/XmlTokenFeed.h"

XmlTokenFeed::XmlTokenFeed(QIODevice *source)
    : m_source(source)
{
    open(QIODevice::ReadOnly);
}

qint64 XmlTokenFeed::bytesAvailable() const
{
    if (m_overflowed)
        return 0;
    return QIODevice::bytesAvailable() + m_source->bytesAvailable();
}

qint64 XmlTokenFeed::readData(char *data, qint64 maxSize)
{
    if (m_sinceToken >= maxTokenBytes) {
        m_overflowed = true;
        return -1;
    }
    // Clipping to the remaining budget keeps m_sinceToken from ever passing the bound.
    const qint64 read = m_source->read(data, qMin(maxSize, maxTokenBytes - m_sinceToken));
    if (read > 0)
        m_sinceToken += read;
    return read;
}

qint64 XmlTokenFeed::writeData(const char *data, qint64 maxSize)
{
    Q_UNUSED(data)
    Q_UNUSED(maxSize)
    return -1;
}
