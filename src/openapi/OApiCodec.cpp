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

QVariantMap OApiCodec::entryMap(const QJsonValue &value)
{
    return value.toObject().toVariantMap();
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

OApiCodec::KeyTable::KeyTable(const char *const *keys, int count)
    : m_keys(keys)
    , m_count(count)
{
    m_sizes.reserve(count);
    int buckets = 8;
    while (buckets < count * 4)
        buckets *= 2;
    m_buckets.fill(0, buckets);
    m_mask = uint(buckets - 1);
    for (int i = 0; i < count; ++i) {
        const int size = int(qstrlen(keys[i]));
        m_sizes.append(size);
        uint bucket = qHashBits(keys[i], size_t(size)) & m_mask;
        while (m_buckets.at(int(bucket)) != 0)
            bucket = (bucket + 1) & m_mask;
        m_buckets[int(bucket)] = i + 1;
    }
}

int OApiCodec::KeyTable::find(const char *key, int size) const
{
    for (uint bucket = qHashBits(key, size_t(size)) & m_mask;; bucket = (bucket + 1) & m_mask) {
        const int entry = m_buckets.at(int(bucket));
        if (entry == 0)
            return -1;
        const int slot = entry - 1;
        if (m_sizes.at(slot) == size && memcmp(m_keys[slot], key, size_t(size)) == 0)
            return slot;
    }
}

int OApiCodec::KeyTable::slotOf(const JsonStreamReader &stream) const
{
    if (stream.keyIsPlain())
        return find(stream.keyData(), stream.keySize());
    // An escaped key is compared as text; the table's keys are plain ASCII.
    const QString key = stream.keyText();
    for (int i = 0; i < m_count; ++i) {
        if (key == QLatin1String(m_keys[i], m_sizes.at(i)))
            return i;
    }
    return -1;
}

OApiCodec::StreamRecordReader::StreamRecordReader(JsonStreamReader &stream, const KeyTable &keys,
                                                  bool *seen, bool *ok)
    : m_stream(stream)
    , m_keys(keys)
    , m_seen(seen)
    , m_ok(ok)
{
    *m_ok = false;
    m_stream.enterObject();
}

bool OApiCodec::StreamRecordReader::nextField(int *slot)
{
    while (m_stream.nextKey()) {
        *slot = m_keys.slotOf(m_stream);
        if (*slot < 0) {
            if (!m_stream.skipValue())
                return false;
            continue;
        }
        // The parsed JSON keeps the last of equal keys; rare enough to leave
        // to it.
        if (m_seen[*slot])
            return m_stream.fail();
        m_seen[*slot] = true;
        return true;
    }
    return false;
}

bool OApiCodec::StreamRecordReader::finish(const bool *required)
{
    if (m_stream.failed())
        return false;
    for (int i = 0; i < m_keys.count(); ++i) {
        if (required[i] && !m_seen[i])
            return m_stream.fail();
    }
    *m_ok = true;
    return true;
}

namespace {

bool isContainer(JsonStreamReader::Token token)
{
    return token == JsonStreamReader::Object || token == JsonStreamReader::Array;
}

} // namespace

bool OApiCodec::streamString(JsonStreamReader &stream, QString *text)
{
    const JsonStreamReader::Token token = stream.peek();
    if (token == JsonStreamReader::String)
        return stream.readString(text);
    QJsonValue value;
    if (isContainer(token) || !stream.readScalar(&value))
        return stream.fail();
    *text = readString(value);
    return true;
}

bool OApiCodec::streamScalar(JsonStreamReader &stream, QJsonValue *value)
{
    return !isContainer(stream.peek()) ? stream.readScalar(value) : stream.fail();
}

bool OApiCodec::streamEntryString(JsonStreamReader &stream, QString *text)
{
    const JsonStreamReader::Token token = stream.peek();
    if (token == JsonStreamReader::String)
        return stream.readString(text);
    QJsonValue value;
    if (!streamEntry(stream, &value))
        return false;
    *text = entryString(value);
    return true;
}

bool OApiCodec::streamEntry(JsonStreamReader &stream, QJsonValue *value)
{
    const JsonStreamReader::Token token = stream.peek();
    if (token == JsonStreamReader::Null || isContainer(token))
        return stream.fail();
    return stream.readScalar(value);
}
