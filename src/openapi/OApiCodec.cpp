#include "openapi/OApiCodec.h"

void OApiCodec::prepend(QString &error, const QString &text)
{
    error.prepend(text);
}

OApiCodec::ReaderState::ReaderState(bool *ok, QString &error)
    : m_ok(ok)
    , m_error(error)
{
    *m_ok = false;
}

void OApiCodec::ReaderState::failNested(const char *typeName)
{
    prepend(m_error, QLatin1String(typeName) + QLatin1Char('.'));
}

void OApiCodec::ReaderState::succeed()
{
    *m_ok = true;
}

namespace {

void failNotAnObject(QString &error)
{
    OApiCodec::prepend(error, QStringLiteral("Not-an-Object"));
}

bool requireKey(bool present, const QString &key, QString &error)
{
    if (!present)
        OApiCodec::prepend(error, QStringLiteral("Missing-required:%1").arg(key));
    return present;
}

} // namespace

OApiCodec::RecordReader::RecordReader(const QVariant &value, bool *ok, QString &error)
    : ReaderState(ok, error)
    , m_value(value)
{ }

bool OApiCodec::RecordReader::isObject()
{
    // Exactly a QVariantMap: a hash or anything else is no JSON object here.
    if (m_value.userType() != QMetaType::QVariantMap) {
        failNotAnObject(m_error);
        return false;
    }
    m_map = m_value.toMap();
    return true;
}

bool OApiCodec::RecordReader::require(const QString &key)
{
    return requireKey(m_map.contains(key), key, m_error);
}

const QVariant *OApiCodec::RecordReader::find(const QString &key) const
{
    const auto it = m_map.constFind(key);
    return it == m_map.cend() ? nullptr : &it.value();
}

OApiCodec::JsonRecordReader::JsonRecordReader(const QJsonValue &value, bool *ok, QString &error)
    : ReaderState(ok, error)
    , m_value(value)
{ }

bool OApiCodec::JsonRecordReader::isObject()
{
    if (!m_value.isObject()) {
        failNotAnObject(m_error);
        return false;
    }
    m_object = m_value.toObject();
    return true;
}

bool OApiCodec::JsonRecordReader::require(const QString &key)
{
    return requireKey(m_object.contains(key), key, m_error);
}

std::optional<QJsonValue> OApiCodec::JsonRecordReader::find(const QString &key) const
{
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd())
        return std::nullopt;
    return it.value();
}

QHash<QString, int> OApiCodec::fieldSlots(const char *const *keys, int count)
{
    // Keys to places are built as texts to enumerators are.
    return enumTable(keys, count);
}

QString OApiCodec::readString(const QVariant &value)
{
    // A JSON true or false in a text field stands for no text.
    if (value.userType() == QMetaType::Bool)
        return QString();
    return value.toString();
}

QString OApiCodec::readString(const QJsonValue &value)
{
    return value.isString() ? value.toString() : readString(value.toVariant());
}

QString OApiCodec::entryString(const QJsonValue &value)
{
    return value.isString() ? value.toString() : value.toVariant().toString();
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

namespace {

bool beginContainer(bool isContainer, bool *ok, QString &error, const QString &failure)
{
    *ok = false;
    if (!isContainer)
        OApiCodec::prepend(error, failure);
    return isContainer;
}

// Null as the variant reader sees it; a list or object never is.
bool isNullEntry(const QJsonValue &entry)
{
    // A text's variant is null when the text is.
    if (entry.isString())
        return entry.toString().isNull();
    return !entry.isArray() && !entry.isObject() && entry.toVariant().isNull();
}

} // namespace

bool OApiCodec::beginList(const QVariant &value, bool *ok, QString &error)
{
    // A string-list variant does not count: only what the JSON reader makes.
    return beginContainer(value.userType() == QMetaType::QVariantList, ok, error,
                          QStringLiteral("Not-a-List"));
}

bool OApiCodec::beginList(const QJsonValue &value, bool *ok, QString &error)
{
    return beginContainer(value.isArray(), ok, error, QStringLiteral("Not-a-List"));
}

bool OApiCodec::beginMap(const QVariant &value, bool *ok, QString &error)
{
    return beginContainer(value.userType() == QMetaType::QVariantMap, ok, error,
                          QStringLiteral("Not-a-Map"));
}

bool OApiCodec::beginMap(const QJsonValue &value, bool *ok, QString &error)
{
    return beginContainer(value.isObject(), ok, error, QStringLiteral("Not-a-Map"));
}

namespace {

bool failBadListEntry(int index, QString &error)
{
    OApiCodec::prepend(error, QStringLiteral("%1:Bad-List-entry").arg(index));
    return true;
}

bool failBadMapEntry(const QString &key, QString &error)
{
    OApiCodec::prepend(error, QStringLiteral("%1:Bad-Map-entry").arg(key));
    return true;
}

} // namespace

bool OApiCodec::isBadListEntry(const QVariant &entry, int index, QString &error)
{
    return entry.isNull() && failBadListEntry(index, error);
}

bool OApiCodec::isBadListEntry(const QJsonValue &entry, int index, QString &error)
{
    return isNullEntry(entry) && failBadListEntry(index, error);
}

bool OApiCodec::isBadMapEntry(const QVariant &value, const QString &key, QString &error)
{
    return value.isNull() && failBadMapEntry(key, error);
}

bool OApiCodec::isBadMapEntry(const QJsonValue &value, const QString &key, QString &error)
{
    return isNullEntry(value) && failBadMapEntry(key, error);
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
