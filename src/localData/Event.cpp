/*
 * Builds events, looks after their attribute list and turns types and attributes into names and
 * back. Lookups walk the list from the front, which works because set keeps one entry per
 * attribute. The name functions rely on the enums being registered with the meta-object system in
 * the header.
 */
#include "Event.h"

#include <QDateTime>
#include <QMetaEnum>

#include "shared/utils/EnumUtils.h"

Event::Event()
    : m_timestamp(static_cast<unsigned int>(QDateTime::currentSecsSinceEpoch()))
{ }

Event::Event(Type type)
    : Event()
{
    m_type = type;
}

Event &Event::set(Attribute attribute, const QVariant &value)
{
    QVariant stored = value;
    // Only values of type QString are cut: a text of 20000 units keeps its first 16384, while a
    // string list passes whole.
    if (value.userType() == QMetaType::QString && value.toString().size() > MaximumValueLength)
        stored = value.toString().left(MaximumValueLength);
    for (AttributeValue &pair : m_attributes) {
        if (pair.first == attribute) {
            // The pair keeps its position: setting Count=1, Action=x, Count=2 leaves Count=2,
            // Action=x.
            pair.second = stored;
            return *this;
        }
    }
    m_attributes.append(AttributeValue(attribute, stored));
    return *this;
}

bool Event::has(Attribute attribute) const
{
    for (const AttributeValue &pair : m_attributes) {
        if (pair.first == attribute)
            return true;
    }
    return false;
}

QVariant Event::get(Attribute attribute) const
{
    for (const AttributeValue &pair : m_attributes) {
        if (pair.first == attribute)
            return pair.second;
    }
    // An invalid QVariant means not found; has tells that apart from an attribute stored with an
    // invalid value.
    return QVariant();
}

QString Event::typeName(Type type)
{
    // A number outside the enum has no key, and the result is then an empty string.
    return QLatin1String(QMetaEnum::fromType<Type>().valueToKey(type));
}

QString Event::attributeName(Attribute attribute)
{
    return QLatin1String(QMetaEnum::fromType<Attribute>().valueToKey(attribute));
}

Event::Type Event::typeFromName(const QString &name)
{
    return EnumUtils::enumValue<Event, Type>("Type", name, Option<Type>(NoTypeSet),
                                             Qt::CaseInsensitive)
            .value();
}

Event::Attribute Event::attributeFromName(const QString &name)
{
    return EnumUtils::enumValue<Event, Attribute>(
                   "Attribute", name, Option<Attribute>(UnknownAttribute), Qt::CaseInsensitive)
            .value();
}

bool operator==(const Event &a, const Event &b)
{
    // The vectors compare element by element, so the same attributes set in a different order make
    // two events unequal.
    return a.type() == b.type() && a.attributes() == b.attributes();
}

bool operator!=(const Event &a, const Event &b)
{
    return !(a == b);
}

QDebug operator<<(QDebug debug, const Event &event)
{
    QStringList entries;
    const QVector<Event::AttributeValue> attributes = event.attributes();
    for (const Event::AttributeValue &pair : attributes)
        entries << Event::attributeName(pair.first) + QLatin1Char('=') + pair.second.toString();
    debug.nospace() << "Event(" << event.sequenceNumber() << ","
                    << Event::typeName(event.type()).toLatin1().constData()
                    << " attributes.count() = " << attributes.size() << ") "
                    << entries.join(QLatin1Char(','));
    return debug.space();
}

#include "moc_Event.cpp"
