#pragma once

#include <QString>

// Where a log statement stands in the source. The texts are not copied: they
// are the compiler's literals and outlive the location.
class CodeLocation
{
public:
    enum StringFormat { Full = 0, MethodName = 1, FileAndLine = 2 };

    CodeLocation() = default;
    CodeLocation(const char *function, const char *file, int line);

    const char *function() const { return m_function; }
    const char *file() const { return m_file; }
    int line() const { return m_line; }

    QString toString(StringFormat format) const;

    // The method name of a function signature: "static QDateTime
    // DateUtils::fromISO8601(const QString &)" gives "DateUtils::fromISO8601".
    static QString extractMethodName(const QString &signature);

private:
    const char *m_function = nullptr;
    const char *m_file = nullptr;
    int m_line = 0;
};
