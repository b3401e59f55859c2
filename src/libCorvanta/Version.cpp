#include "Version.h"

#include <QStringList>

Version::Version(const QString &text)
{
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    if (parts.isEmpty() || parts.size() > 3)
        return;
    int numbers[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        bool ok = false;
        // Only plain digits: toInt would also take "+1" or " 1".
        for (QChar c : part) {
            if (!c.isDigit() || c.unicode() > 0x7f)
                return;
        }
        numbers[i] = part.toInt(&ok);
        if (!ok)
            return;
    }
    m_major = numbers[0];
    m_minor = numbers[1];
    m_patch = numbers[2];
    m_valid = true;
}

Version::Version(int major, int minor, int patch)
    : m_valid(major >= 0 && minor >= 0 && patch >= 0)
    , m_major(major)
    , m_minor(minor)
    , m_patch(patch)
{
}

QString Version::toString() const
{
    if (!m_valid)
        return QString();
    return QStringLiteral("%1.%2.%3").arg(m_major).arg(m_minor).arg(m_patch);
}

int Version::compare(const Version &other) const
{
    if (m_valid != other.m_valid)
        return m_valid ? 1 : -1;
    if (!m_valid)
        return 0;
    if (m_major != other.m_major)
        return m_major < other.m_major ? -1 : 1;
    if (m_minor != other.m_minor)
        return m_minor < other.m_minor ? -1 : 1;
    if (m_patch != other.m_patch)
        return m_patch < other.m_patch ? -1 : 1;
    return 0;
}
