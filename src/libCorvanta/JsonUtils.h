#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QVector>

#include <optional>

// JSON text to and from QVariant trees of maps, lists and scalars.
namespace JsonUtils {

// Any JSON value, top-level scalars included; an invalid variant and ok false
// for malformed text.
QVariant parse(const QByteArray &json, bool *ok = nullptr);
QVariant parse(const QString &json, bool *ok = nullptr);
// The same value left as parsed JSON, for readers that need no variants; an
// undefined value and ok false for malformed text.
QJsonValue parseJson(const QByteArray &json, bool *ok = nullptr);

// Why the text is no JSON, as the parser says it, with the byte offset
// where it stopped ("unterminated object at offset 5"); empty for JSON.
QString parseErrorText(const QByteArray &json);

// A JSON object; an empty map and ok false for anything else.
QVariantMap parseObject(const QByteArray &json, bool *ok = nullptr);
QVariantMap parseObject(const QString &json, bool *ok = nullptr);

// What a JSON text may hold, counted on the text before a parser builds its
// tree: the tree costs many times the text that names it.
struct Bounds
{
    int values = 0; // objects, arrays, strings, numbers and literals in all
    int depth = 0; // arrays and objects within each other
    int listLength = 0; // elements of one array
    int textLength = 0; // UTF-16 units of one string, member names included
    // The array or string that is the value of a member of this name holds
    // at most `most` elements or units in place of the bound above; `what`
    // names them in the refusal ("citations in one citation field").
    struct Member
    {
        QString name;
        int most = 0;
        QString what;
    };
    QVector<Member> members;
};

// What a text within its bounds holds: its values, and the elements of the
// arrays of each named member, all of them together.
struct Tally
{
    int values = 0;
    QHash<QString, int> elements;
};

// Empty when the text keeps within the bounds; else what it passes, as a
// refusal says it ("more than 1000 citations in one citation field"). Text
// that is no JSON is left to the parser, which stops where this stops.
QString boundExceeded(const QByteArray &json, const Bounds &bounds, Tally *tally = nullptr);

// UTF-8 JSON text of a value: compact, or indented when asked.
QByteArray formatJson(const QVariant &value, bool indented = false);

// The indented form of JSON text, cut to maxLength bytes when given; empty
// when the text is not JSON.
QByteArray prettify(const QByteArray &json, std::optional<int> maxLength = std::nullopt);

QVariantMap fromKeyValue(const QString &key, const QVariant &value);

// Follows "a.b.c" through nested maps; an invalid variant when a step is missing.
QVariant getValueAtPath(const QVariantMap &map, const QString &path);

void insertIfNotEmpty(QVariantMap &map, const QString &key, const QString &text);

} // namespace JsonUtils
