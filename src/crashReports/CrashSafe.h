#pragma once

#include <unistd.h>

// Output that is safe inside a crashed process: no heap, no locks, nothing
// but the write system call and the stack.
namespace CrashSafe {

class FileWriter
{
public:
    explicit FileWriter(int fd) : m_fd(fd) {}

    void put(char c) const
    {
        // Nothing sensible can be done about a failed write at crash time.
        ssize_t written = ::write(m_fd, &c, 1);
        (void)written;
    }

private:
    int m_fd;
};

template <typename Writer>
void printString(const Writer &writer, const char *text)
{
    if (!text)
        return;
    for (; *text; ++text)
        writer.put(*text);
}

template <typename Writer>
void printInt(const Writer &writer, int value)
{
    char buffer[32];
    int length = 0;
    // Work in the negative range, where INT_MIN fits as well.
    const bool negative = value < 0;
    int rest = negative ? value : -value;
    do {
        buffer[length++] = char('0' - rest % 10);
        rest /= 10;
    } while (rest != 0 && length < int(sizeof(buffer)));
    if (negative)
        writer.put('-');
    while (length > 0)
        writer.put(buffer[--length]);
}

template <typename Writer>
void printArguments(const Writer &writer, const char *format)
{
    printString(writer, format);
}

template <typename Writer, typename Argument, typename... Rest>
void printArguments(const Writer &writer, const char *format, Argument argument, Rest... rest);

template <typename Writer>
void printArgument(const Writer &writer, char conversion, const char *argument, bool *used)
{
    if (conversion == 's') {
        printString(writer, argument);
        *used = true;
    }
}

template <typename Writer>
void printArgument(const Writer &writer, char conversion, int argument, bool *used)
{
    if (conversion == 'd') {
        printInt(writer, argument);
        *used = true;
    }
}

template <typename Writer, typename Argument, typename... Rest>
void printArguments(const Writer &writer, const char *format, Argument argument, Rest... rest)
{
    for (; *format; ++format) {
        if (*format != '%' || format[1] == '\0') {
            writer.put(*format);
            continue;
        }
        const char conversion = format[1];
        bool used = false;
        printArgument(writer, conversion, argument, &used);
        if (used) {
            printArguments(writer, format + 2, rest...);
            return;
        }
        // Any other conversion is written as it stands.
        writer.put('%');
        writer.put(conversion);
        ++format;
    }
}

// Supports "%s" (C string) and "%d" (int); every other "%" sequence is
// written unchanged.
template <typename Writer, typename... Arguments>
void printf(const Writer &writer, const char *format, Arguments... arguments)
{
    printArguments(writer, format, arguments...);
}

} // namespace CrashSafe
