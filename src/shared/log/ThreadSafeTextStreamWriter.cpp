#include "ThreadSafeTextStreamWriter.h"

#include <QUrl>

#include "shared/log/DebugLog.h"

ThreadSafeTextStreamWriter::ThreadSafeTextStreamWriter(DebugLog *log)
    : m_log(log)
{
    if (m_log)
        m_items = std::make_unique<QTextStream>(&m_text, QIODevice::WriteOnly);
}

ThreadSafeTextStreamWriter::~ThreadSafeTextStreamWriter()
{
    if (!m_log)
        return;
    m_items.reset();
    m_log->writeStatement(m_text);
}

template<typename T>
ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::writeItem(const T &value)
{
    if (m_items)
        *m_items << value << ' ';
    return *this;
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(const char *text)
{
    return writeItem(QString::fromLatin1(text));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(const QString &text)
{
    return writeItem(text);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(QLatin1String text)
{
    return writeItem(text);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(const QByteArray &bytes)
{
    return writeItem(QString::fromUtf8(bytes));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(char c)
{
    return writeItem(QChar::fromLatin1(c));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(QChar c)
{
    return writeItem(c);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(bool value)
{
    return writeItem(static_cast<int>(value));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(short value)
{
    return writeItem(value);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(unsigned short value)
{
    return writeItem(value);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(int value)
{
    return writeItem(value);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(unsigned int value)
{
    return writeItem(value);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(long value)
{
    return writeItem(static_cast<qlonglong>(value));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(unsigned long value)
{
    return writeItem(static_cast<qulonglong>(value));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(long long value)
{
    return writeItem(static_cast<qlonglong>(value));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(unsigned long long value)
{
    return writeItem(static_cast<qulonglong>(value));
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(double value)
{
    return writeItem(value);
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::operator<<(const QUrl &url)
{
    return writeItem(url.toString());
}

ThreadSafeTextStreamWriter &ThreadSafeTextStreamWriter::writeAddress(quintptr address)
{
    return writeItem(QStringLiteral("0x") + QString::number(static_cast<qulonglong>(address), 16));
}
