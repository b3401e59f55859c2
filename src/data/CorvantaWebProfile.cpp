/*
 * Fills a profile with names, links and a photo address, and supplies a fallback wherever one is
 * missing. Profiles come from create(), since the constructor is private; it returns a shared
 * pointer to a profile whose sync time starts at the current moment. The name readers put
 * unknownName() in place of an empty name, and the full and short names build on those readers,
 * not on the raw fields.
 */
#include "data/CorvantaWebProfile.h"

#include <QObject>

CorvantaWebProfile::CorvantaWebProfile()
    : m_lastSync(QDateTime::currentDateTime())
{ }

CorvantaWebProfile::Pointer CorvantaWebProfile::create()
{
    return Pointer(new CorvantaWebProfile());
}

QString CorvantaWebProfile::unknownName()
{
    return QObject::tr("Unknown");
}

QString CorvantaWebProfile::firstName() const
{
    return m_firstName.isEmpty() ? unknownName() : m_firstName;
}

QString CorvantaWebProfile::lastName() const
{
    return m_lastName.isEmpty() ? unknownName() : m_lastName;
}

QUrl CorvantaWebProfile::link() const
{
    return m_link.hasValue() ? m_link.value() : QUrl();
}

void CorvantaWebProfile::setLink(const QUrl &link)
{
    m_link = link;
}

QUrl CorvantaWebProfile::photoUrl() const
{
    return m_photoUrl.hasValue() ? m_photoUrl.value() : QUrl();
}

void CorvantaWebProfile::setPhotoUrl(const QUrl &url)
{
    m_photoUrl = url;
}

bool CorvantaWebProfile::photoUrlHasValue() const
{
    return m_photoUrl.hasValue();
}

QString CorvantaWebProfile::getFullName() const
{
    return QStringLiteral("%1 %2").arg(firstName(), lastName());
}

void CorvantaWebProfile::setFullName(const QString &first, const QString &last)
{
    m_firstName = first;
    m_lastName = last;
    m_displayName = QStringLiteral("%1 %2").arg(first, last);
}

QString CorvantaWebProfile::getShortName(int maxLength) const
{
    QString unknown = unknownName();
    QString full = getFullName();
    if (firstName() == unknown && lastName() == unknown)
        return unknown;
    if (full.size() <= maxLength)
        return full;

    const QString initial = firstName() != unknown ? firstName().left(1) : QString();
    QString name;
    if (!initial.isEmpty())
        name = QStringLiteral("%1. %2").arg(initial, lastName());
    else
        name = m_lastName.isEmpty() ? unknown : m_lastName;

    // For Ada Lovelace and a limit of 8, "A. Lovelace" is cut to 5 characters and becomes "A.
    // Lo...". With a limit of 5 the cut is "A.", where more dots would follow a dot, so the two
    // initials "A.L." are returned.
    if (name.size() > maxLength) {
        const int cutLength = maxLength - 3;
        const QString cut = cutLength < 0 ? name : name.left(cutLength);
        if (cut.endsWith(QLatin1Char('.')))
            name = QStringLiteral("%1.%2.").arg(initial, lastName().left(1));
        else
            name = QStringLiteral("%1...").arg(cut);
    }
    return name;
}
