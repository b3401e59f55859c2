#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVariant>
#include <QVariantMap>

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
