/*
 * Collects headers, parameters, body and answer handling of one call into a
 * CallDetails::Attributes, which the request classes pass to call(). The setters return the object
 * itself, so they can be chained; the typed overloads reduce to the text form. The static helpers
 * prepare ids for paths and word the parse errors.
 */
#include "remote/OApiRequestCall.h"

#include <QUrl>

#include "libCorvanta/JsonUtils.h"

// The call type is stored as user data, by which the answer is later matched to its method.
OApiRequestCall::OApiRequestCall(const QVariant &callType)
{
    m_attributes.userData = callType;
}

OApiRequestCall &OApiRequestCall::header(const QString &name, const QString &value)
{
    m_attributes.headers.insert(name, value);
    return *this;
}

OApiRequestCall &OApiRequestCall::accept(const QString &mediaType)
{
    return header(QStringLiteral("Accept"), mediaType);
}

OApiRequestCall &OApiRequestCall::contentType(const QString &mediaType)
{
    return header(QStringLiteral("Content-Type"), mediaType);
}

OApiRequestCall &OApiRequestCall::parameter(const QString &name, const QString &value)
{
    m_attributes.parameters.insert(name, value);
    return *this;
}

OApiRequestCall &OApiRequestCall::parameter(const QString &name, int value)
{
    return parameter(name, QString::number(value, 10));
}

OApiRequestCall &OApiRequestCall::parameter(const QString &name, const Option<QString> &value)
{
    return value.hasValue() ? parameter(name, value.value()) : *this;
}

OApiRequestCall &OApiRequestCall::parameter(const QString &name, const Option<int> &value)
{
    return value.hasValue() ? parameter(name, value.value()) : *this;
}

// Written as the words "true" and "false", so a set option holding false is still sent, unlike an
// empty one.
OApiRequestCall &OApiRequestCall::parameter(const QString &name, const Option<bool> &value)
{
    if (!value.hasValue())
        return *this;
    return parameter(name, value.value() ? QStringLiteral("true") : QStringLiteral("false"));
}

OApiRequestCall &OApiRequestCall::jsonBody(const QVariant &value)
{
    return rawBody(JsonUtils::formatJson(value, true));
}

// The body travels among the parameters, under a null name, as a byte array rather than text.
OApiRequestCall &OApiRequestCall::rawBody(const QByteArray &bytes)
{
    m_attributes.parameters.insert(QString(), QVariant(bytes));
    return *this;
}

// Adds to the list, so repeated calls accept several statuses.
OApiRequestCall &OApiRequestCall::expect(unsigned int status)
{
    m_attributes.expectedStatuses.append(status);
    return *this;
}

void OApiRequestCall::setJsonReader(QVariant (*reader)(const QByteArray &, bool *))
{
    m_attributes.jsonReader = reader;
}

OApiRequestCall &OApiRequestCall::rawResult()
{
    m_attributes.rawResult = true;
    return *this;
}

OApiRequestCall &OApiRequestCall::resultToFile(const QString &path, qint64 sizeLimit)
{
    // The result is a path and not JSON, so the reading of JSON is turned off as well.
    m_attributes.rawResult = true;
    m_attributes.bodyFile = path;
    m_attributes.bodyLimit = sizeLimit;
    return *this;
}

// For example, "a/b,c?d" becomes "a%2Fb,c%3Fd".
QString OApiRequestCall::pathSegment(const QString &id)
{
    // Commas stay: lists of ids go into one segment as they are.
    return QString::fromLatin1(QUrl::toPercentEncoding(id, ","));
}

// The ids "a" and "b" give "a,b"; an id that contains a comma cannot be told from two.
QString OApiRequestCall::csvString(const QVector<QString> &ids)
{
    return QStringList(ids.cbegin(), ids.cend()).join(QLatin1Char(','));
}

// For record "OApiCrashReport" and error "x" the message is "OApiCrashReport.x".
ApiError OApiRequestCall::parseFailure(const char *recordName, const QString &error)
{
    return ApiError(ApiError::CLIENTPARSEFAILED,
                    QLatin1String(recordName) + QLatin1Char('.') + error);
}
