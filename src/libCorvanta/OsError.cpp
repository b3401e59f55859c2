#include "OsError.h"

#include <cerrno>
#include <cstring>

OsError::OsError(Domain domain, int value)
    : m_domain(value == 0 ? NoDomain : domain)
    , m_value(value)
{
}

OsError OsError::fromLastError()
{
    return fromErrno(errno);
}

OsError OsError::fromErrno(int value)
{
    return OsError(PosixDomain, value);
}

OsError OsError::fromOSStatus(int status)
{
    return OsError(OSStatusDomain, status);
}

QString OsError::toString() const
{
    switch (m_domain) {
    case NoDomain:
        return QStringLiteral("No error");
    case PosixDomain:
        return QStringLiteral("POSIX error %1: %2")
            .arg(m_value)
            .arg(QString::fromLocal8Bit(std::strerror(m_value)));
    case OSStatusDomain:
        return QStringLiteral("OS status %1").arg(m_value);
    }
    return QString();
}
