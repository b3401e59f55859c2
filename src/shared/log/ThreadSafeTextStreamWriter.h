#pragma once

#include <QByteArray>
#include <QFlags>
#include <QMutex>
#include <QString>
#include <QTextStream>

#include <type_traits>

class QUrl;

// The writer of one log statement: every item is written whole under the
// log's mutex and followed by a blank; the end of the statement flushes. A
// writer without a stream (a filtered statement) writes nothing.
class ThreadSafeTextStreamWriter
{
public:
    ThreadSafeTextStreamWriter(QTextStream *stream, QMutex *mutex);
    ThreadSafeTextStreamWriter(const ThreadSafeTextStreamWriter &other) = default;
    ThreadSafeTextStreamWriter &operator=(const ThreadSafeTextStreamWriter &) = delete;
    ~ThreadSafeTextStreamWriter();

    bool isActive() const { return m_stream != nullptr; }

    ThreadSafeTextStreamWriter &operator<<(const char *text); // Latin-1
    ThreadSafeTextStreamWriter &operator<<(const QString &text);
    ThreadSafeTextStreamWriter &operator<<(QLatin1String text);
    ThreadSafeTextStreamWriter &operator<<(const QByteArray &bytes); // UTF-8
    ThreadSafeTextStreamWriter &operator<<(char c);
    ThreadSafeTextStreamWriter &operator<<(QChar c);
    ThreadSafeTextStreamWriter &operator<<(bool value); // 0 or 1
    ThreadSafeTextStreamWriter &operator<<(short value);
    ThreadSafeTextStreamWriter &operator<<(unsigned short value);
    ThreadSafeTextStreamWriter &operator<<(int value);
    ThreadSafeTextStreamWriter &operator<<(unsigned int value);
    ThreadSafeTextStreamWriter &operator<<(long value);
    ThreadSafeTextStreamWriter &operator<<(unsigned long value);
    ThreadSafeTextStreamWriter &operator<<(long long value);
    ThreadSafeTextStreamWriter &operator<<(unsigned long long value);
    ThreadSafeTextStreamWriter &operator<<(double value);
    ThreadSafeTextStreamWriter &operator<<(const QUrl &url);

    // Enumerations are written as their number, never their name.
    template<typename E, typename = std::enable_if_t<std::is_enum<E>::value>>
    ThreadSafeTextStreamWriter &operator<<(E value)
    {
        return *this << static_cast<long long>(value);
    }

    // Flags as the unsigned value of their bits.
    template<typename E>
    ThreadSafeTextStreamWriter &operator<<(QFlags<E> flags)
    {
        return *this << static_cast<unsigned long long>(static_cast<unsigned int>(flags));
    }

    // Object pointers as their address, "0x" and hexadecimal digits.
    template<typename T, typename = std::enable_if_t<!std::is_same<std::remove_cv_t<T>, char>::value>>
    ThreadSafeTextStreamWriter &operator<<(T *pointer)
    {
        return writeAddress(reinterpret_cast<quintptr>(pointer));
    }

private:
    ThreadSafeTextStreamWriter &writeAddress(quintptr address);
    template<typename T>
    ThreadSafeTextStreamWriter &writeItem(const T &value);

    QMutex *m_mutex;
    QTextStream *m_stream;
};
