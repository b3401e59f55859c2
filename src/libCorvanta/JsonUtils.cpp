/*
 * Converts between JSON text and Qt values, and measures JSON text before a tree is built from it.
 * Most parsing goes through one helper that tries the text as it stands and then wrapped in
 * brackets, while the object readers go to QJsonDocument directly. Measuring is a recursive scan
 * that moves one position through the bytes and adds to a tally until the value ends, a bound is
 * passed or the text cannot be followed. The scan does not validate, so a text it lets through
 * still has to be parsed.
 */
#include "JsonUtils.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>

namespace {

// QJsonDocument only reads arrays and objects, so scalars are read inside a
// one-element array.
bool parseJsonValue(const QByteArray &json, QJsonValue *value)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error == QJsonParseError::NoError) {
        *value = document.isObject() ? QJsonValue(document.object()) : QJsonValue(document.array());
        return true;
    }
    // The size check matters because the brackets make other texts valid: "1,2" becomes an array
    // of two and empty text an array of none, and both are turned down. On failure the caller's
    // value is left as it was.
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + json + ']', &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return false;
    *value = wrapped.array().first();
    return true;
}

// Walks JSON text as QJsonDocument reads it, counting what its tree would
// hold, without building one. It stops at the first bound passed and at
// the first thing that is no JSON.
class JsonBoundScan
{
public:
    // Keeps pointers into the text and a reference to the bounds, so both must outlive the scan.
    JsonBoundScan(const QByteArray &json, const JsonUtils::Bounds &bounds, JsonUtils::Tally *tally)
        : m_at(json.constData())
        , m_end(json.constData() + json.size())
        , m_bounds(bounds)
        , m_tally(tally)
    { }

    // An empty result means that the bounds hold or that the text is malformed. Whatever follows
    // the first value is not looked at.
    QString run()
    {
        skipSpace();
        value(nullptr, 1);
        return m_refusal;
    }

private:
    bool failed() const { return m_stopped; }
    // The reason survives the unwinding of the recursion: stop() calls made on the way out set the
    // flag again but leave the refusal alone.
    void refuse(const QString &refusal)
    {
        m_refusal = refusal;
        m_stopped = true;
    }
    // Malformed text: the parser says why.
    void stop() { m_stopped = true; }

    void skipSpace()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\t' || *m_at == '\n' || *m_at == '\r'))
            ++m_at;
    }

    // Null for a value without a name, such as an array element or the top level, and for a name
    // with no bound of its own; the general bounds then apply.
    const JsonUtils::Bounds::Member *member(const QString *name) const
    {
        if (!name)
            return nullptr;
        for (const JsonUtils::Bounds::Member &member : m_bounds.members) {
            if (member.name == *name)
                return &member;
        }
        return nullptr;
    }

    void value(const QString *name, int depth)
    {
        if (m_at >= m_end)
            return stop();
        // Containers count as well as their contents, but member names do not: {"a":[1,2]} is four
        // values.
        if (++m_tally->values > m_bounds.values)
            return refuse(QStringLiteral("more than %1 values").arg(m_bounds.values));
        switch (*m_at) {
        case '{':
        case '[':
            // Checked before descending, so the bound also limits how deep the recursion goes. The
            // top level is depth 1: with a bound of 1, [1] passes and [[1]] is refused.
            if (depth > m_bounds.depth)
                return refuse(QStringLiteral("nested more than %1 deep").arg(m_bounds.depth));
            if (*m_at == '{')
                return object(depth);
            return array(member(name), depth);
        case '"':
            string(member(name), nullptr);
            return;
        default:
            return scalar();
        }
    }

    // After an element: true at a comma, so another follows; false at the
    // container's end, or when the scan stopped.
    bool next(char close)
    {
        skipSpace();
        // A stopped scan has to be caught before the byte is read: the position may then rest
        // inside a string, on a comma that would pass for a separator.
        if (failed() || m_at >= m_end) {
            stop();
            return false;
        }
        if (*m_at == close) {
            ++m_at;
            return false;
        }
        if (*m_at != ',') {
            stop();
            return false;
        }
        ++m_at;
        skipSpace();
        return true;
    }

    void object(int depth)
    {
        ++m_at;
        skipSpace();
        if (m_at < m_end && *m_at == '}') {
            ++m_at;
            return;
        }
        while (!failed()) {
            if (m_at >= m_end || *m_at != '"')
                return stop();
            QString name;
            // With no Member given, the name itself is held to textLength.
            string(nullptr, &name);
            skipSpace();
            if (failed() || m_at >= m_end || *m_at != ':')
                return stop();
            ++m_at;
            skipSpace();
            value(&name, depth + 1);
            if (!next('}'))
                return;
        }
    }

    void array(const JsonUtils::Bounds::Member *named, int depth)
    {
        ++m_at;
        skipSpace();
        if (m_at < m_end && *m_at == ']') {
            ++m_at;
            return;
        }
        // A named bound replaces the general one even where it is larger. It covers this array
        // alone: elements are passed on without a name, so an array inside it falls back to
        // listLength.
        const int most = named ? named->most : m_bounds.listLength;
        int *inAll = named ? &m_tally->elements[named->name] : nullptr;
        // Counting from 1 puts the check before the element is read: with a bound of 2, [1,2,3] is
        // refused on reaching the 3. An empty array has already returned and passes even a bound
        // of 0.
        for (int elements = 1; !failed(); ++elements) {
            if (elements > most) {
                return refuse(named ? QStringLiteral("more than %1 %2").arg(most).arg(named->what)
                                    : QStringLiteral("a list of more than %1 elements").arg(most));
            }
            if (inAll)
                ++*inAll;
            value(nullptr, depth + 1);
            if (!next(']'))
                return;
        }
    }

    // Counts the UTF-16 units the parser makes of the string; a member name
    // is decoded into `name` so that a name spelt with escapes is known.
    void string(const JsonUtils::Bounds::Member *named, QString *name)
    {
        const int most = named ? named->most : m_bounds.textLength;
        const char *start = ++m_at;
        bool escaped = false;
        // For example "a", "é" (two bytes) and a four-byte character make 1 + 1 + 2 = 4 units out
        // of seven bytes.
        int units = 0;
        while (m_at < m_end && *m_at != '"') {
            const uchar byte = uchar(*m_at);
            if (byte == '\\') {
                escaped = true;
                const int length = m_at + 1 < m_end && m_at[1] == 'u' ? 6 : 2;
                if (m_end - m_at < length)
                    return stop();
                m_at += length;
                ++units;
            } else {
                // A lead byte starts a character; four-byte ones take two units.
                if ((byte & 0xC0) != 0x80)
                    units += byte >= 0xF0 ? 2 : 1;
                ++m_at;
            }
            // Checked inside the loop, so an overlong string is given up at the bound and not read
            // to its end.
            if (units > most) {
                return refuse(
                        named ? QStringLiteral("more than %1 %2").arg(most).arg(named->what)
                              : QStringLiteral("a text of more than %1 characters").arg(most));
            }
        }
        if (m_at >= m_end)
            return stop();
        if (name) {
            const QByteArray text(start, int(m_at - start));
            *name = escaped ? JsonUtils::parse('"' + text + '"').toString()
                            : QString::fromUtf8(text);
        }
        ++m_at;
    }

    // Passes over a number or literal up to the next delimiter without checking it, so "tru"
    // counts as a value here. Taking no byte at all, as at the comma in [,], stops the scan.
    void scalar()
    {
        const char *start = m_at;
        while (m_at < m_end && *m_at != ',' && *m_at != ']' && *m_at != '}' && *m_at != ' '
               && *m_at != '\t' && *m_at != '\n' && *m_at != '\r')
            ++m_at;
        if (m_at == start)
            stop();
    }

    const char *m_at;
    const char *m_end;
    const JsonUtils::Bounds &m_bounds;
    JsonUtils::Tally *m_tally;
    QString m_refusal;
    bool m_stopped = false;
};

} // namespace

// A tally handed in is not cleared first: if it already holds 10 values and the bound is 12, a
// text of three values is refused.
QString JsonUtils::boundExceeded(const QByteArray &json, const Bounds &bounds, Tally *tally)
{
    Tally own;
    return JsonBoundScan(json, bounds, tally ? tally : &own).run();
}

QVariant JsonUtils::parse(const QByteArray &json, bool *ok)
{
    QJsonValue value;
    const bool parsed = parseJsonValue(json, &value);
    if (ok)
        *ok = parsed;
    return parsed ? value.toVariant() : QVariant();
}

QJsonValue JsonUtils::parseJson(const QByteArray &json, bool *ok)
{
    QJsonValue value(QJsonValue::Undefined);
    const bool parsed = parseJsonValue(json, &value);
    if (ok)
        *ok = parsed;
    return parsed ? value : QJsonValue(QJsonValue::Undefined);
}

QString JsonUtils::parseErrorText(const QByteArray &json)
{
    QJsonValue value;
    // Scalars have to pass through the helper first, as QJsonDocument alone would report an error
    // for them.
    if (parseJsonValue(json, &value))
        return QString();
    // The offset of the text as it came, not of its wrapped form.
    QJsonParseError error;
    QJsonDocument::fromJson(json, &error);
    return QStringLiteral("%1 at offset %2").arg(error.errorString()).arg(error.offset);
}

QVariant JsonUtils::parse(const QString &json, bool *ok)
{
    return parse(json.toUtf8(), ok);
}

// Nothing is wrapped here, as a scalar would be turned down anyway. An empty map also comes back
// for "{}", so only ok tells that from a failure.
QVariantMap JsonUtils::parseObject(const QByteArray &json, bool *ok)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    const bool isObject = error.error == QJsonParseError::NoError && document.isObject();
    if (ok)
        *ok = isObject;
    return isObject ? document.object().toVariantMap() : QVariantMap();
}

QVariantMap JsonUtils::parseObject(const QString &json, bool *ok)
{
    return parseObject(json.toUtf8(), ok);
}

QByteArray JsonUtils::formatJson(const QVariant &value, bool indented)
{
    const QJsonDocument::JsonFormat format = indented ? QJsonDocument::Indented
                                                      : QJsonDocument::Compact;
    const QJsonValue json = QJsonValue::fromVariant(value);
    if (json.isObject())
        return QJsonDocument(json.toObject()).toJson(format);
    if (json.isArray())
        return QJsonDocument(json.toArray()).toJson(format);
    // A scalar: write it as a one-element array and take the element.
    const QByteArray array = QJsonDocument(QJsonArray{json}).toJson(QJsonDocument::Compact);
    // Drops the two brackets: ["ab"] is six bytes, and the four from index 1 are "ab" with its
    // quotes. This relies on the compact form, which puts no whitespace inside the brackets.
    return array.mid(1, array.size() - 2);
}

QByteArray JsonUtils::prettify(const QByteArray &json, std::optional<int> maxLength)
{
    QJsonValue value;
    if (!parseJsonValue(json, &value))
        return QByteArray();
    QByteArray pretty = formatJson(value.toVariant(), true);
    // The length is in bytes, not characters. A negative maxLength is treated as 0 and gives an
    // empty result.
    if (maxLength && pretty.size() > *maxLength)
        pretty.truncate(qMax(0, *maxLength));
    return pretty;
}

QVariantMap JsonUtils::fromKeyValue(const QString &key, const QVariant &value)
{
    QVariantMap map;
    map.insert(key, value);
    return map;
}

// For "a.b" in {"a":{"b":7}} the first round steps into the map under "a" and the second returns
// 7. The last key may hold a value of any type, but a key that itself contains a dot cannot be
// reached.
QVariant JsonUtils::getValueAtPath(const QVariantMap &map, const QString &path)
{
    const QStringList keys = path.split(QLatin1Char('.'));
    QVariantMap current = map;
    for (int i = 0; i < keys.size(); ++i) {
        const auto it = current.constFind(keys.at(i));
        if (it == current.constEnd())
            return QVariant();
        if (i == keys.size() - 1)
            return it.value();
        // Only maps are stepped into; a list or scalar before the last key ends the search.
        if (it.value().type() != QVariant::Map)
            return QVariant();
        current = it.value().toMap();
    }
    return QVariant();
}

// With empty text, an entry already under the key stays as it is.
void JsonUtils::insertIfNotEmpty(QVariantMap &map, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        map.insert(key, text);
}
