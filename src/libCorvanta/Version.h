#pragma once

#include <QString>

// A dotted program version "major.minor.patch". Missing parts count as 0, so
// "1.19" equals "1.19.0"; text that is not one to three dotted numbers gives
// an invalid version, which orders before every valid one.
class Version
{
public:
    Version() = default;
    explicit Version(const QString &text);
    Version(int major, int minor, int patch);

    bool isValid() const { return m_valid; }
    int majorVersion() const { return m_major; }
    int minorVersion() const { return m_minor; }
    int patchVersion() const { return m_patch; }
    QString toString() const;

    int compare(const Version &other) const;
    bool operator==(const Version &other) const { return compare(other) == 0; }
    bool operator!=(const Version &other) const { return compare(other) != 0; }
    bool operator<(const Version &other) const { return compare(other) < 0; }
    bool operator<=(const Version &other) const { return compare(other) <= 0; }
    bool operator>(const Version &other) const { return compare(other) > 0; }
    bool operator>=(const Version &other) const { return compare(other) >= 0; }

private:
    bool m_valid = false;
    int m_major = 0;
    int m_minor = 0;
    int m_patch = 0;
};
