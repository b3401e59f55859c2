#include "openapi/OApiCodec.h"

void OApiCodec::prepend(QString &error, const QString &text)
{
    error.prepend(text);
}

OApiCodec::RecordReader::RecordReader(const QVariant &value, bool *ok, QString &error)
    : m_value(value)
    , m_ok(ok)
    , m_error(error)
{
    *m_ok = false;
}

bool OApiCodec::RecordReader::isObject()
{
    // Exactly a QVariantMap: a hash or anything else is no JSON object here.
    if (m_value.userType() != QMetaType::QVariantMap) {
        prepend(m_error, QStringLiteral("Not-an-Object"));
        return false;
    }
    m_map = m_value.toMap();
    return true;
}

bool OApiCodec::RecordReader::require(const QString &key)
{
    if (m_map.contains(key))
        return true;
    prepend(m_error, QStringLiteral("Missing-required:%1").arg(key));
    return false;
}

const QVariant *OApiCodec::RecordReader::find(const QString &key) const
{
    const auto it = m_map.constFind(key);
    return it == m_map.cend() ? nullptr : &it.value();
}

void OApiCodec::RecordReader::failNested(const char *typeName)
{
    prepend(m_error, QLatin1String(typeName) + QLatin1Char('.'));
}

void OApiCodec::RecordReader::succeed()
{
    *m_ok = true;
}

QString OApiCodec::readString(const QVariant &value)
{
    // A JSON true or false in a text field stands for no text.
    if (value.userType() == QMetaType::Bool)
        return QString();
    return value.toString();
}

bool OApiCodec::readBool(const QVariant &value)
{
    if (value.userType() == QMetaType::Bool)
        return value.toBool();
    if (value.userType() == QMetaType::QString) {
        const QString text = value.toString().toLower();
        return !(text.isEmpty() || text == QLatin1String("0") || text == QLatin1String("false"));
    }
    QVariant converted = value;
    return converted.convert(QMetaType::Bool) && converted.toBool();
}

bool OApiCodec::beginList(const QVariant &value, bool *ok, QString &error)
{
    *ok = false;
    // A string-list variant does not count: only what the JSON reader makes.
    if (value.userType() != QMetaType::QVariantList) {
        prepend(error, QStringLiteral("Not-a-List"));
        return false;
    }
    return true;
}

bool OApiCodec::beginMap(const QVariant &value, bool *ok, QString &error)
{
    *ok = false;
    if (value.userType() != QMetaType::QVariantMap) {
        prepend(error, QStringLiteral("Not-a-Map"));
        return false;
    }
    return true;
}

bool OApiCodec::isBadListEntry(const QVariant &entry, int index, QString &error)
{
    if (!entry.isNull())
        return false;
    prepend(error, QStringLiteral("%1:Bad-List-entry").arg(index));
    return true;
}

bool OApiCodec::isBadMapEntry(const QVariant &value, const QString &key, QString &error)
{
    if (!value.isNull())
        return false;
    prepend(error, QStringLiteral("%1:Bad-Map-entry").arg(key));
    return true;
}

void OApiCodec::failEntry(QString &error, const QString &where, const char *typeName)
{
    prepend(error, where + QLatin1Char(':') + QLatin1String(typeName) + QLatin1Char('.'));
}

QHash<QString, int> OApiCodec::enumTable(const char *const *texts, int count)
{
    QHash<QString, int> table;
    table.reserve(count);
    for (int i = 0; i < count; ++i)
        table.insert(QString::fromLatin1(texts[i]), i);
    return table;
}

bool OApiCodec::readEnum(const QVariant &value, const QHash<QString, int> &table, int *result)
{
    const auto it = table.constFind(value.toString());
    if (it == table.cend())
        return false;
    *result = it.value();
    return true;
}

QString OApiCodec::enumText(const char *const *texts, int count, int value)
{
    return value >= 0 && value < count ? QString::fromLatin1(texts[value]) : QString();
}
