#include "Uuid.h"

#include <QRegularExpression>

namespace Corvanta {

Uuid::Uuid(const QUuid &uuid)
    : m_uuid(uuid)
{
}

Uuid Uuid::createUuid()
{
    return Uuid(QUuid::createUuid());
}

Uuid Uuid::fromString(const QString &text, bool *ok)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\{[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}\\}"
        "|[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12})$"));
    const bool valid = pattern.match(text).hasMatch();
    if (ok)
        *ok = valid;
    return valid ? Uuid(QUuid(text)) : Uuid();
}

QString Uuid::toString(StringFormat format) const
{
    return m_uuid.toString(format == WithCurlyBrackets ? QUuid::WithBraces
                                                       : QUuid::WithoutBraces);
}

QString Uuid::addCurlyBrackets(const QString &text)
{
    if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        return text;
    return QLatin1Char('{') + text + QLatin1Char('}');
}

QString Uuid::removeCurlyBrackets(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}')))
        return text.mid(1, text.size() - 2);
    return text;
}

uint qHash(const Uuid &uuid, uint seed)
{
    return ::qHash(uuid.toQUuid(), seed);
}

} // namespace Corvanta
