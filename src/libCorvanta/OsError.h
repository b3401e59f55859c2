#pragma once

#include <QString>

// An operating-system status with the domain it comes from: POSIX errno
// values, or the status codes of a platform service.
class OsError
{
public:
    enum Domain { NoDomain, PosixDomain, OSStatusDomain };

    OsError() = default;
    OsError(Domain domain, int value);

    static OsError fromLastError();
    static OsError fromErrno(int value);
    static OsError fromOSStatus(int status);

    bool ok() const { return m_value == 0; }
    int value() const { return m_value; }
    Domain domain() const { return m_domain; }
    QString toString() const;

    bool operator==(const OsError &other) const
    {
        return m_domain == other.m_domain && m_value == other.m_value;
    }

private:
    Domain m_domain = NoDomain;
    int m_value = 0;
};
