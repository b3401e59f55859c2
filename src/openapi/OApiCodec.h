#pragma once

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QVector>

#include <optional>

#include "libCorvanta/JsonStreamReader.h"
#include "libCorvanta/JsonUtils.h"
#include "shared/utils/Option.h"

// The codec every web API record, list and map follows. A record class is
// written as a table of its fields, one row per JSON key in declaration order:
//
//     FIELD("json_key", accessor, Accessor, Kind, Type, Required|Optional)
//
// Kind is one of String, Int, UInt, UInt64, Double, Bool (Type is then the
// C++ type), Record, List, Map (Type is the nested class) or Enum (Type is an
// enumeration declared with OAPI_ENUM in the same class). A list's elements
// are String, Int, Record or PlainMap (a QVariantMap kept as it came). The
// macros below expand such a table into the members, accessors, readers and
// writer; the work itself is done by the plain functions of OApiCodec, so a
// record costs the compiler little more than its hand-written form would.
//
// Every type has two readers from the same table: fromQVariant reads the
// variants JsonUtils::parse makes, fromJson reads the parsed JSON itself,
// sparing a large page its copy as variants. Both give the same result and
// the same error texts: scalars are read through the variant their JSON
// value converts to.
//
// The records of large pages have a third reader, fromJsonStream, that reads
// them straight from the JSON text in one pass (OAPI_RECORD_STREAM_CODEC and
// OAPI_LIST_STREAM_CODEC define it). It takes only what it reads exactly as
// fromJson would; anything else - malformed text, a field that fails, an
// unusual form - stops it, and OApiCodec::fromJsonText then reads the text
// through fromJson, whose outcome and error text stand.

namespace OApiCodec {

// Error texts are composed outermost first: each level puts its own text in
// front of what the inner levels left.
void prepend(QString &error, const QString &text);

// What both record readers share: the caller's flag and error text.
class ReaderState
{
public:
    ReaderState(bool *ok, QString &error);

    // A nested value failed: its type name and a dot go in front.
    void failNested(const char *typeName);
    void succeed();

    QString &error() { return m_error; }

protected:
    bool *m_ok;
    QString &m_error;
};

// Reading one record; every failure puts its text in front of the error and
// leaves the caller's flag false.
class RecordReader : public ReaderState
{
public:
    RecordReader(const QVariant &value, bool *ok, QString &error);

    // False, with "Not-an-Object", when the value is not a map.
    bool isObject();
    // False, with "Missing-required:<key>", when the map lacks the key.
    bool require(const QString &key);
    // The entry under the key, or null when the map has none.
    const QVariant *find(const QString &key) const;

private:
    const QVariant &m_value;
    QVariantMap m_map;
};

// The same over a parsed JSON value.
class JsonRecordReader : public ReaderState
{
public:
    JsonRecordReader(const QJsonValue &value, bool *ok, QString &error);

    bool isObject();
    bool require(const QString &key);
    // The entry under the key, or nothing when the object has none.
    std::optional<QJsonValue> find(const QString &key) const;
    // The object itself, once isObject said it is one.
    const QJsonObject &object() const { return m_object; }

private:
    const QJsonValue &m_value;
    QJsonObject m_object;
};

// A record's JSON keys to their place in its field table, for the reader
// that walks an object's entries once instead of looking up every field.
QHash<QString, int> fieldSlots(const char *const *keys, int count);

// The field conversions, none of which can fail.
QString readString(const QVariant &value);
// The same for a JSON value: a JSON string is taken as it is, anything else
// read through its variant.
QString readString(const QJsonValue &value);
// A list or map entry as text.
inline QString entryString(const QVariant &value)
{
    return value.toString();
}
QString entryString(const QJsonValue &value);
// A list entry as a plain map, whatever it holds: anything but an object
// gives an empty map.
inline QVariantMap entryMap(const QVariant &value)
{
    return value.toMap();
}
QVariantMap entryMap(const QJsonValue &value);
bool readBool(const QVariant &value);

// A scalar as the variant reader sees it: JSON values convert to the variant
// JsonUtils::parse would have made of them.
inline const QVariant &scalar(const QVariant &value)
{
    return value;
}
inline QVariant scalar(const QJsonValue &value)
{
    return value.toVariant();
}

// Lists and maps: the type check, and the texts of failing entries.
bool beginList(const QVariant &value, bool *ok, QString &error);
bool beginList(const QJsonValue &value, bool *ok, QString &error);
bool beginMap(const QVariant &value, bool *ok, QString &error);
bool beginMap(const QJsonValue &value, bool *ok, QString &error);
inline QVariantList listEntries(const QVariant &value)
{
    return value.toList();
}
inline QJsonArray listEntries(const QJsonValue &value)
{
    return value.toArray();
}
// Both iterate in key order: a parsed JSON object keeps its keys sorted as a
// QVariantMap does.
inline QVariantMap mapEntries(const QVariant &value)
{
    return value.toMap();
}
inline QJsonObject mapEntries(const QJsonValue &value)
{
    return value.toObject();
}
// True, with "<index>:Bad-List-entry", when the entry is null.
bool isBadListEntry(const QVariant &entry, int index, QString &error);
bool isBadListEntry(const QJsonValue &entry, int index, QString &error);
// True, with "<key>:Bad-Map-entry", when the value is null.
bool isBadMapEntry(const QVariant &value, const QString &key, QString &error);
bool isBadMapEntry(const QJsonValue &value, const QString &key, QString &error);
// "<index or key>:<element type>." for an element that failed to read.
void failEntry(QString &error, const QString &where, const char *typeName);

// Enumerations: string to enumerator, and back (a null string outside the table).
QHash<QString, int> enumTable(const char *const *texts, int count);
bool readEnum(const QVariant &value, const QHash<QString, int> &table, int *result);
QString enumText(const char *const *texts, int count, int value);

// A record's JSON keys for the one-pass reader: a key is looked up as it
// stands in the text, without a string made of it.
class KeyTable
{
public:
    KeyTable(const char *const *keys, int count);

    int count() const { return m_count; }
    // The key's place in the field table, or -1.
    int slotOf(const JsonStreamReader &stream) const;

private:
    int find(const char *key, int size) const;

    const char *const *m_keys;
    int m_count;
    QVector<int> m_sizes;
    // Open addressing: a place plus one, or 0 for an empty bucket.
    QVector<int> m_buckets;
    uint m_mask = 0;
};

// Reading one record in one pass: its fields one by one, unknown keys passed
// over. Any failure stops the stream.
class StreamRecordReader
{
public:
    // Takes the object's '{'; seen has a flag per field.
    StreamRecordReader(JsonStreamReader &stream, const KeyTable &keys, bool *seen, bool *ok);

    // The place of the next field, its value still to read; false at the end
    // of the object or on failure. A field given twice stops the stream.
    bool nextField(int *slot);
    // After the object: true, and the caller's flag set, when the stream
    // went well and every required field came.
    bool finish(const bool *required);

    JsonStreamReader &stream() { return m_stream; }
    // For the field conversions the readers share.
    void failNested(const char *) { m_stream.fail(); }
    QString &error() { return m_error; }

private:
    JsonStreamReader &m_stream;
    const KeyTable &m_keys;
    bool *m_seen;
    bool *m_ok;
    QString m_error;
};

// A text field's value: a string as it is, any other scalar as readString
// makes it; false for an array or object.
bool streamString(JsonStreamReader &stream, QString *text);
// A scalar field's value as parsed JSON; false for an array or object.
bool streamScalar(JsonStreamReader &stream, QJsonValue *value);
// A list's string entry as entryString makes it; false for null (a bad
// entry), an array or an object.
bool streamEntryString(JsonStreamReader &stream, QString *text);
// A list's scalar entry; false for null, an array or an object.
bool streamEntry(JsonStreamReader &stream, QJsonValue *value);

// A value read straight from its JSON text when the one-pass reader takes
// it, else through the parsed JSON. parsed is false when the text is no JSON.
template<typename T>
T fromJsonText(const QByteArray &json, bool *parsed, bool *ok, QString &error)
{
    {
        JsonStreamReader stream(json);
        bool streamed = false;
        T value = T::fromJsonStream(stream, &streamed);
        if (streamed && stream.atEnd()) {
            *parsed = true;
            *ok = true;
            return value;
        }
    }
    const QJsonValue value = JsonUtils::parseJson(json, parsed);
    if (!*parsed) {
        *ok = false;
        return T();
    }
    return T::fromJson(value, ok, error);
}

} // namespace OApiCodec

// ---- Declarations, expanded inside the class body -------------------------

#define OAPI_PARAM_String(T) const T &
#define OAPI_PARAM_Int(T) T
#define OAPI_PARAM_UInt(T) T
#define OAPI_PARAM_UInt64(T) T
#define OAPI_PARAM_Double(T) T
#define OAPI_PARAM_Bool(T) T
#define OAPI_PARAM_Enum(T) T
#define OAPI_PARAM_Record(T) const T &
#define OAPI_PARAM_List(T) const T &
#define OAPI_PARAM_Map(T) const T &

#define OAPI_HAS_VALUE_Required(acc)
#define OAPI_HAS_VALUE_Optional(acc)                                                               \
    bool acc##HasValue() const                                                                     \
    {                                                                                              \
        return m_##acc.hasValue();                                                                 \
    }

#define OAPI_ACCESSORS(key, acc, Acc, Kind, T, Req)                                                \
    T acc() const                                                                                  \
    {                                                                                              \
        return m_##acc.hasValue() ? m_##acc.value() : T();                                         \
    }                                                                                              \
    void set##Acc(OAPI_PARAM_##Kind(T) value)                                                      \
    {                                                                                              \
        m_##acc.clear();                                                                           \
        m_##acc.init(value);                                                                       \
    }                                                                                              \
    OAPI_HAS_VALUE_##Req(acc)

#define OAPI_MEMBER(key, acc, Acc, Kind, T, Req) Option<T> m_##acc;
#define OAPI_FIELD_SLOT(key, acc, Acc, Kind, T, Req) Slot_##acc,

// The accessors, reader, writer and fields of a record; ends private.
#define OAPI_RECORD(Class, FIELDS)                                                                 \
public:                                                                                            \
    FIELDS(OAPI_ACCESSORS)                                                                         \
    static Class fromQVariant(const QVariant &value, bool *ok, QString &error);                    \
    static Class fromJson(const QJsonValue &value, bool *ok, QString &error);                      \
    static QVariantMap toQVariant(const Class &record, bool writeNulls);                           \
    /* Defined by OAPI_RECORD_STREAM_CODEC for the records of large pages. */                      \
    static Class fromJsonStream(JsonStreamReader &stream, bool *ok);                               \
                                                                                                   \
private:                                                                                           \
    enum FieldSlot { FIELDS(OAPI_FIELD_SLOT) FieldSlotCount };                                     \
    static Class fromJsonInOrder(const QJsonValue &value, bool *ok, QString &error);               \
    static bool readJsonEntries(OApiCodec::JsonRecordReader &reader, Class &record);               \
    FIELDS(OAPI_MEMBER)

// An enumeration of a record: one row per enumerator, VALUE(Enumerator, "json text"),
// numbered from 0 in table order.
#define OAPI_ENUMERATOR(name, text) name,
#define OAPI_ENUM(Name, VALUES)                                                                    \
    enum Name { VALUES(OAPI_ENUMERATOR) };                                                         \
    static const QHash<QString, int> &mapStringTo##Name();                                         \
    static QString stringOf##Name(Name value);

// A list record: the vector itself plus the two codec functions.
#define OAPI_LIST(Class, Element)                                                                  \
    class Class : public QVector<Element>                                                          \
    {                                                                                              \
    public:                                                                                        \
        using QVector<Element>::QVector;                                                           \
        Class() = default;                                                                         \
        Class(const QVector<Element> &other)                                                       \
            : QVector<Element>(other)                                                              \
        { }                                                                                        \
        static Class fromQVariant(const QVariant &value, bool *ok, QString &error);                \
        static Class fromJson(const QJsonValue &value, bool *ok, QString &error);                  \
        /* Defined by OAPI_LIST_STREAM_CODEC for the lists of large pages. */                      \
        static Class fromJsonStream(JsonStreamReader &stream, bool *ok);                           \
        static QVariantList toQVariant(const Class &list);                                         \
    };

// A map record: an ordered map from the JSON object's keys.
#define OAPI_MAP(Class, Element)                                                                   \
    class Class : public QMap<QString, Element>                                                    \
    {                                                                                              \
    public:                                                                                        \
        Class() = default;                                                                         \
        Class(const QMap<QString, Element> &other)                                                 \
            : QMap<QString, Element>(other)                                                        \
        { }                                                                                        \
        static Class fromQVariant(const QVariant &value, bool *ok, QString &error);                \
        static Class fromJson(const QJsonValue &value, bool *ok, QString &error);                  \
        static QVariantMap toQVariant(const Class &map);                                           \
    };

// ---- Definitions, expanded in the class's source file ---------------------
//
// Each reader is written once, for a value type (QVariant or QJsonValue), the
// reader class of that type and the name of the nested types' reader.

#define OAPI_REQUIRE_Required(key)                                                                 \
    if (!reader.require(QStringLiteral(key)))                                                      \
        return {};
#define OAPI_REQUIRE_Optional(key)
#define OAPI_REQUIRE(key, acc, Acc, Kind, T, Req) OAPI_REQUIRE_##Req(key)

#define OAPI_READ_String(acc, T, v, from) record.m_##acc.init(OApiCodec::readString(v));
#define OAPI_READ_Int(acc, T, v, from) record.m_##acc.init(OApiCodec::scalar(v).toInt());
#define OAPI_READ_UInt(acc, T, v, from) record.m_##acc.init(OApiCodec::scalar(v).toUInt());
#define OAPI_READ_UInt64(acc, T, v, from) record.m_##acc.init(OApiCodec::scalar(v).toULongLong());
#define OAPI_READ_Double(acc, T, v, from) record.m_##acc.init(OApiCodec::scalar(v).toDouble());
#define OAPI_READ_Bool(acc, T, v, from)                                                            \
    record.m_##acc.init(OApiCodec::readBool(OApiCodec::scalar(v)));
#define OAPI_READ_Record(acc, T, v, from)                                                          \
    {                                                                                              \
        bool nestedOk = false;                                                                     \
        T nested = T::from(v, &nestedOk, reader.error());                                          \
        if (!nestedOk) {                                                                           \
            reader.failNested(#T);                                                                 \
            return {};                                                                             \
        }                                                                                          \
        record.m_##acc.init(std::move(nested));                                                    \
    }
#define OAPI_READ_List(acc, T, v, from) OAPI_READ_Record(acc, T, v, from)
#define OAPI_READ_Map(acc, T, v, from) OAPI_READ_Record(acc, T, v, from)
#define OAPI_READ_Enum(acc, T, v, from)                                                            \
    {                                                                                              \
        int enumerator = 0;                                                                        \
        if (!OApiCodec::readEnum(OApiCodec::scalar(v), mapStringTo##T(), &enumerator)) {           \
            reader.failNested(#T);                                                                 \
            return {};                                                                             \
        }                                                                                          \
        record.m_##acc.init(static_cast<T>(enumerator));                                           \
    }
#define OAPI_READ_FIELD(key, Kind, acc, T, from)                                                   \
    if (const auto entry = reader.find(QStringLiteral(key))) {                                     \
        OAPI_READ_##Kind(acc, T, (*entry), from)                                                   \
    }
#define OAPI_READ(key, acc, Acc, Kind, T, Req) OAPI_READ_FIELD(key, Kind, acc, T, fromQVariant)
#define OAPI_READ_JSON(key, acc, Acc, Kind, T, Req) OAPI_READ_FIELD(key, Kind, acc, T, fromJson)

#define OAPI_VARIANT_String(T, v) QVariant(v)
#define OAPI_VARIANT_Int(T, v) QVariant(v)
#define OAPI_VARIANT_UInt(T, v) QVariant(v)
#define OAPI_VARIANT_UInt64(T, v) QVariant(qulonglong(v))
#define OAPI_VARIANT_Double(T, v) QVariant(v)
#define OAPI_VARIANT_Bool(T, v) QVariant(v)
#define OAPI_VARIANT_Record(T, v) QVariant(T::toQVariant(v, false))
#define OAPI_VARIANT_List(T, v) QVariant(T::toQVariant(v))
#define OAPI_VARIANT_Map(T, v) QVariant(T::toQVariant(v))
#define OAPI_VARIANT_Enum(T, v) QVariant(stringOf##T(v))

// An unset field is written as null only when asked; an enumerated field is
// always written, as the string of its getter's value.
#define OAPI_WRITE_UNSET(key, acc, Kind, T)                                                        \
    else if (writeNulls) map.insert(QStringLiteral(key), QVariant());
#define OAPI_WRITE_UNSET_String OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Int OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_UInt OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_UInt64 OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Double OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Bool OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Record OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_List OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Map OAPI_WRITE_UNSET
#define OAPI_WRITE_UNSET_Enum(key, acc, Kind, T)                                                   \
    else map.insert(QStringLiteral(key), OAPI_VARIANT_Enum(T, record.acc()));

#define OAPI_WRITE(key, acc, Acc, Kind, T, Req)                                                    \
    if (record.m_##acc.hasValue())                                                                 \
        map.insert(QStringLiteral(key), OAPI_VARIANT_##Kind(T, record.m_##acc.value()));           \
    OAPI_WRITE_UNSET_##Kind(key, acc, Kind, T)

#define OAPI_RECORD_READER(Class, FIELDS, Value, Reader, from, READ)                               \
    Class Class::from(const Value &value, bool *ok, QString &error)                                \
    {                                                                                              \
        OApiCodec::Reader reader(value, ok, error);                                                \
        if (!reader.isObject())                                                                    \
            return {};                                                                             \
        FIELDS(OAPI_REQUIRE)                                                                       \
        Class record;                                                                              \
        FIELDS(READ)                                                                               \
        reader.succeed();                                                                          \
        return record;                                                                             \
    }

// The JSON reader walks the object's entries once, in key order, and fills
// the slot each key names. Should a field fail, the record is read again
// field by field in table order, so that the error text names the same
// field the variant reader names.
#define OAPI_FIELD_KEY(key, acc, Acc, Kind, T, Req) key,
#define OAPI_READ_SLOT(key, acc, Acc, Kind, T, Req)                                                \
    case Slot_##acc:                                                                               \
        OAPI_READ_##Kind(acc, T, entry, fromJson) break;

#define OAPI_RECORD_JSON_READER(Class, FIELDS)                                                     \
    bool Class::readJsonEntries(OApiCodec::JsonRecordReader &reader, Class &record)                \
    {                                                                                              \
        static const char *const keys[] = {FIELDS(OAPI_FIELD_KEY)};                               \
        static const QHash<QString, int> slotOf = OApiCodec::fieldSlots(keys, FieldSlotCount);     \
        const QJsonObject &object = reader.object();                                               \
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {                       \
            const QJsonValue entry = it.value();                                                   \
            switch (slotOf.value(it.key(), -1)) {                                                  \
                FIELDS(OAPI_READ_SLOT)                                                             \
            default:                                                                               \
                break;                                                                             \
            }                                                                                      \
        }                                                                                          \
        return true;                                                                               \
    }                                                                                              \
                                                                                                   \
    Class Class::fromJson(const QJsonValue &value, bool *ok, QString &error)                       \
    {                                                                                              \
        const QString errorBefore = error;                                                         \
        {                                                                                          \
            OApiCodec::JsonRecordReader reader(value, ok, error);                                  \
            if (!reader.isObject())                                                                \
                return {};                                                                         \
            FIELDS(OAPI_REQUIRE)                                                                   \
            Class record;                                                                          \
            if (readJsonEntries(reader, record)) {                                                 \
                reader.succeed();                                                                  \
                return record;                                                                     \
            }                                                                                      \
        }                                                                                          \
        error = errorBefore;                                                                       \
        return fromJsonInOrder(value, ok, error);                                                  \
    }

#define OAPI_RECORD_CODEC(Class, FIELDS)                                                           \
    OAPI_RECORD_READER(Class, FIELDS, QVariant, RecordReader, fromQVariant, OAPI_READ)             \
    OAPI_RECORD_READER(Class, FIELDS, QJsonValue, JsonRecordReader, fromJsonInOrder,               \
                       OAPI_READ_JSON)                                                             \
    OAPI_RECORD_JSON_READER(Class, FIELDS)                                                         \
                                                                                                   \
    QVariantMap Class::toQVariant(const Class &record, bool writeNulls)                            \
    {                                                                                              \
        Q_UNUSED(writeNulls)                                                                       \
        QVariantMap map;                                                                           \
        FIELDS(OAPI_WRITE)                                                                         \
        return map;                                                                                \
    }

#define OAPI_ENUM_TEXT(name, text) text,
#define OAPI_ENUM_CODEC(Class, Name, VALUES)                                                       \
    const QHash<QString, int> &Class::mapStringTo##Name()                                          \
    {                                                                                              \
        static const char *const texts[] = {VALUES(OAPI_ENUM_TEXT)};                               \
        static const QHash<QString, int> table                                                     \
                = OApiCodec::enumTable(texts, int(sizeof texts / sizeof *texts));                  \
        return table;                                                                              \
    }                                                                                              \
                                                                                                   \
    QString Class::stringOf##Name(Name value)                                                      \
    {                                                                                              \
        static const char *const texts[] = {VALUES(OAPI_ENUM_TEXT)};                               \
        return OApiCodec::enumText(texts, int(sizeof texts / sizeof *texts), value);               \
    }

// List elements: records, strings, ints or plain maps (QVariantMap) that
// are passed through untouched.
#define OAPI_ELEMENT_READ_String(Element, v, where, from) list.append(OApiCodec::entryString(v));
#define OAPI_ELEMENT_READ_PlainMap(Element, v, where, from) list.append(OApiCodec::entryMap(v));
#define OAPI_ELEMENT_READ_Int(Element, v, where, from) list.append(OApiCodec::scalar(v).toInt());
#define OAPI_ELEMENT_READ_Record(Element, v, where, from)                                          \
    {                                                                                              \
        bool elementOk = false;                                                                    \
        Element element = Element::from(v, &elementOk, error);                                     \
        if (!elementOk) {                                                                          \
            OApiCodec::failEntry(error, where, #Element);                                          \
            return list;                                                                           \
        }                                                                                          \
        list.append(std::move(element));                                                           \
    }
#define OAPI_ELEMENT_VARIANT_String(Element, v) QVariant(v)
#define OAPI_ELEMENT_VARIANT_Int(Element, v) QVariant(v)
#define OAPI_ELEMENT_VARIANT_PlainMap(Element, v) QVariant(v)
#define OAPI_ELEMENT_VARIANT_Record(Element, v) QVariant(Element::toQVariant(v, false))

#define OAPI_LIST_READER(Class, Kind, Element, Value, from)                                        \
    Class Class::from(const Value &value, bool *ok, QString &error)                                \
    {                                                                                              \
        Class list;                                                                                \
        if (!OApiCodec::beginList(value, ok, error))                                               \
            return list;                                                                           \
        const auto entries = OApiCodec::listEntries(value);                                        \
        list.reserve(entries.size());                                                              \
        for (int index = 0; index < entries.size(); ++index) {                                     \
            const auto &entry = entries.at(index);                                                 \
            if (OApiCodec::isBadListEntry(entry, index, error))                                    \
                return list;                                                                       \
            OAPI_ELEMENT_READ_##Kind(Element, entry, QString::number(index), from)                 \
        }                                                                                          \
        *ok = true;                                                                                \
        return list;                                                                               \
    }

#define OAPI_LIST_CODEC(Class, Kind, Element)                                                      \
    OAPI_LIST_READER(Class, Kind, Element, QVariant, fromQVariant)                                 \
    OAPI_LIST_READER(Class, Kind, Element, QJsonValue, fromJson)                                   \
                                                                                                   \
    QVariantList Class::toQVariant(const Class &list)                                              \
    {                                                                                              \
        QVariantList result;                                                                       \
        result.reserve(list.size());                                                               \
        for (const Element &element : list)                                                        \
            result.append(OAPI_ELEMENT_VARIANT_##Kind(Element, element));                          \
        return result;                                                                             \
    }

// A failing map keeps the entries read before it, in key order.
#define OAPI_MAP_READER(Class, Kind, Element, Value, from)                                         \
    Class Class::from(const Value &value, bool *ok, QString &error)                                \
    {                                                                                              \
        Class result;                                                                              \
        if (!OApiCodec::beginMap(value, ok, error))                                                \
            return result;                                                                         \
        const auto entries = OApiCodec::mapEntries(value);                                         \
        for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {                     \
            if (OApiCodec::isBadMapEntry(it.value(), it.key(), error))                             \
                return result;                                                                     \
            OAPI_MAP_ELEMENT_READ_##Kind(Element, it.value(), it.key(), from)                      \
        }                                                                                          \
        *ok = true;                                                                                \
        return result;                                                                             \
    }

#define OAPI_MAP_CODEC(Class, Kind, Element)                                                       \
    OAPI_MAP_READER(Class, Kind, Element, QVariant, fromQVariant)                                  \
    OAPI_MAP_READER(Class, Kind, Element, QJsonValue, fromJson)                                    \
                                                                                                   \
    QVariantMap Class::toQVariant(const Class &map)                                                \
    {                                                                                              \
        QVariantMap result;                                                                        \
        for (auto it = map.cbegin(); it != map.cend(); ++it)                                       \
            result.insert(it.key(), OAPI_ELEMENT_VARIANT_##Kind(Element, it.value()));             \
        return result;                                                                             \
    }

#define OAPI_MAP_ELEMENT_READ_String(Element, v, key, from)                                        \
    result.insert(key, OApiCodec::entryString(v));
#define OAPI_MAP_ELEMENT_READ_Int(Element, v, key, from)                                           \
    result.insert(key, OApiCodec::scalar(v).toInt());
#define OAPI_MAP_ELEMENT_READ_Record(Element, v, key, from)                                        \
    {                                                                                              \
        bool elementOk = false;                                                                    \
        const Element element = Element::from(v, &elementOk, error);                               \
        if (!elementOk) {                                                                          \
            OApiCodec::failEntry(error, key, #Element);                                            \
            return result;                                                                         \
        }                                                                                          \
        result.insert(key, element);                                                               \
    }

// ---- The one-pass readers ---------------------------------------------------
//
// Scalar fields are read through the same conversions as fromJson, from the
// JSON value the text stands for. Nested records and lists read on in the
// stream. Every failure returns at once: fromJsonText then reads the text
// the usual way for the outcome and the error text.

#define OAPI_STREAM_SCALAR(acc, T, Kind)                                                           \
    {                                                                                              \
        QJsonValue entry;                                                                          \
        if (!OApiCodec::streamScalar(reader.stream(), &entry))                                     \
            return {};                                                                             \
        OAPI_READ_##Kind(acc, T, entry, fromJson)                                                  \
    }
#define OAPI_STREAM_READ_String(acc, T)                                                            \
    {                                                                                              \
        QString text;                                                                              \
        if (!OApiCodec::streamString(reader.stream(), &text))                                      \
            return {};                                                                             \
        record.m_##acc.init(std::move(text));                                                      \
    }
#define OAPI_STREAM_READ_Int(acc, T) OAPI_STREAM_SCALAR(acc, T, Int)
#define OAPI_STREAM_READ_UInt(acc, T) OAPI_STREAM_SCALAR(acc, T, UInt)
#define OAPI_STREAM_READ_UInt64(acc, T) OAPI_STREAM_SCALAR(acc, T, UInt64)
#define OAPI_STREAM_READ_Double(acc, T) OAPI_STREAM_SCALAR(acc, T, Double)
#define OAPI_STREAM_READ_Bool(acc, T) OAPI_STREAM_SCALAR(acc, T, Bool)
#define OAPI_STREAM_READ_Enum(acc, T) OAPI_STREAM_SCALAR(acc, T, Enum)
#define OAPI_STREAM_READ_Record(acc, T)                                                            \
    {                                                                                              \
        bool nestedOk = false;                                                                     \
        T nested = T::fromJsonStream(reader.stream(), &nestedOk);                                  \
        if (!nestedOk)                                                                             \
            return {};                                                                             \
        record.m_##acc.init(std::move(nested));                                                    \
    }
#define OAPI_STREAM_READ_List(acc, T) OAPI_STREAM_READ_Record(acc, T)
// Maps have no one-pass reader: a record with one present is read the usual way.
#define OAPI_STREAM_READ_Map(acc, T)                                                               \
    {                                                                                              \
        reader.stream().fail();                                                                    \
        return {};                                                                                 \
    }

#define OAPI_STREAM_SLOT(key, acc, Acc, Kind, T, Req)                                              \
    case Slot_##acc:                                                                               \
        OAPI_STREAM_READ_##Kind(acc, T) break;
#define OAPI_IS_REQUIRED_Required true
#define OAPI_IS_REQUIRED_Optional false
#define OAPI_FIELD_REQUIRED(key, acc, Acc, Kind, T, Req) OAPI_IS_REQUIRED_##Req,

#define OAPI_RECORD_STREAM_CODEC(Class, FIELDS)                                                    \
    Class Class::fromJsonStream(JsonStreamReader &stream, bool *ok)                                \
    {                                                                                              \
        static const char *const keys[] = {FIELDS(OAPI_FIELD_KEY)};                                \
        static const bool required[] = {FIELDS(OAPI_FIELD_REQUIRED)};                              \
        static const OApiCodec::KeyTable table(keys, FieldSlotCount);                              \
        bool seen[FieldSlotCount] = {};                                                            \
        OApiCodec::StreamRecordReader reader(stream, table, seen, ok);                             \
        Class record;                                                                              \
        int slot = -1;                                                                             \
        while (reader.nextField(&slot)) {                                                          \
            switch (slot) {                                                                        \
                FIELDS(OAPI_STREAM_SLOT)                                                           \
            default:                                                                               \
                break;                                                                             \
            }                                                                                      \
        }                                                                                          \
        if (!reader.finish(required))                                                              \
            return {};                                                                             \
        return record;                                                                             \
    }

#define OAPI_STREAM_ELEMENT_String(Element)                                                        \
    {                                                                                              \
        QString text;                                                                              \
        if (!OApiCodec::streamEntryString(stream, &text))                                          \
            return list;                                                                           \
        list.append(std::move(text));                                                              \
    }
#define OAPI_STREAM_ELEMENT_Int(Element)                                                           \
    {                                                                                              \
        QJsonValue entry;                                                                          \
        if (!OApiCodec::streamEntry(stream, &entry))                                               \
            return list;                                                                           \
        list.append(OApiCodec::scalar(entry).toInt());                                             \
    }
#define OAPI_STREAM_ELEMENT_Record(Element)                                                        \
    {                                                                                              \
        bool elementOk = false;                                                                    \
        Element element = Element::fromJsonStream(stream, &elementOk);                             \
        if (!elementOk)                                                                            \
            return list;                                                                           \
        list.append(std::move(element));                                                           \
    }

#define OAPI_LIST_STREAM_CODEC(Class, Kind, Element)                                               \
    Class Class::fromJsonStream(JsonStreamReader &stream, bool *ok)                                \
    {                                                                                              \
        Class list;                                                                                \
        *ok = false;                                                                               \
        if (!stream.enterArray())                                                                  \
            return list;                                                                           \
        while (stream.nextElement()) {                                                             \
            OAPI_STREAM_ELEMENT_##Kind(Element)                                                    \
        }                                                                                          \
        *ok = !stream.failed();                                                                    \
        return list;                                                                               \
    }
