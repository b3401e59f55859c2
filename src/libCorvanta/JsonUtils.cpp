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
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + json + ']', &error);
    if (error.error != QJsonParseError::NoError || wrapped.array().size() != 1)
        return false;
    *value = wrapped.array().first();
    return true;
}

} // namespace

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
    return array.mid(1, array.size() - 2);
}

QByteArray JsonUtils::prettify(const QByteArray &json, std::optional<int> maxLength)
{
    QJsonValue value;
    if (!parseJsonValue(json, &value))
        return QByteArray();
    QByteArray pretty = formatJson(value.toVariant(), true);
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
        if (it.value().type() != QVariant::Map)
            return QVariant();
        current = it.value().toMap();
    }
    return QVariant();
}

void JsonUtils::insertIfNotEmpty(QVariantMap &map, const QString &key, const QString &text)
{
    if (!text.isEmpty())
        map.insert(key, text);
}
