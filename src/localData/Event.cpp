#include "Event.h"

#include <QDateTime>
#include <QMetaEnum>

namespace {

template<typename E>
E eventEnumFromName(const QString &name, E fallback)
{
    const QMetaEnum metaEnum = QMetaEnum::fromType<E>();
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        if (name.compare(QLatin1String(metaEnum.key(i)), Qt::CaseInsensitive) == 0)
            return static_cast<E>(metaEnum.value(i));
    }
    return fallback;
}

} // namespace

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
    if (value.userType() == QMetaType::QString && value.toString().size() > MaximumValueLength)
        stored = value.toString().left(MaximumValueLength);
    for (AttributeValue &pair : m_attributes) {
        if (pair.first == attribute) {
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
    return QVariant();
}

QString Event::typeName(Type type)
{
    return QLatin1String(QMetaEnum::fromType<Type>().valueToKey(type));
}

QString Event::attributeName(Attribute attribute)
{
    return QLatin1String(QMetaEnum::fromType<Attribute>().valueToKey(attribute));
}

Event::Type Event::typeFromName(const QString &name)
{
    return eventEnumFromName(name, NoTypeSet);
}

Event::Attribute Event::attributeFromName(const QString &name)
{
    return eventEnumFromName(name, UnknownAttribute);
}

bool operator==(const Event &a, const Event &b)
{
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
