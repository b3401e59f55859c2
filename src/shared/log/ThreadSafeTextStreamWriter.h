#pragma once

#include <QByteArray>
#include <QFlags>
#include <QString>
#include <QTextStream>

#include <memory>
#include <type_traits>

class DebugLog;
class QUrl;

// The writer of one log statement. Each item is followed by a blank; the
// items gather here, and the end of the statement hands them to the log as
// one line, written whole under the log's lock: statements of other threads
// never break into it. A writer without a log (a filtered statement) writes
// nothing.
class ThreadSafeTextStreamWriter
{
public:
    explicit ThreadSafeTextStreamWriter(DebugLog *log);
    ThreadSafeTextStreamWriter(const ThreadSafeTextStreamWriter &) = delete;
    ThreadSafeTextStreamWriter &operator=(const ThreadSafeTextStreamWriter &) = delete;
    ~ThreadSafeTextStreamWriter();

    bool isActive() const { return m_log != nullptr; }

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

    DebugLog *m_log;
    QString m_text;
    // Formats the items as the log's own stream would; made only for a
    // statement that is written.
    std::unique_ptr<QTextStream> m_items;
};
