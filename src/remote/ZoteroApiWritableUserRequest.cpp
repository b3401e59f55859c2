/*
 * Posts data under the write mark, which is set just around call() so that the token is made for
 * that call and not for later ones. postJson() adds the JSON body and header, then uses the same
 * route.
 */
#include "remote/ZoteroApiWritableUserRequest.h"

#include <QRandomGenerator>

#include "libCorvanta/JsonUtils.h"

QByteArray ZoteroApiWritableUserRequest::createWriteToken()
{
    quint32 words[4];
    QRandomGenerator::global()->fillRange(words);
    return QByteArray(reinterpret_cast<const char *>(words), sizeof(words)).toHex();
}

QByteArray ZoteroApiWritableUserRequest::writeTokenForNewCall()
{
    // An empty token stands for a call that does not write.
    return m_writeMark ? createWriteToken() : QByteArray();
}

void ZoteroApiWritableUserRequest::postUnderWriteMark(const QString &resource,
                                                      const CallDetails::Attributes &attributes)
{
    // Must come before call(), since the token is requested while the call is recorded.
    setWriteMark(true);
    call(QStringLiteral("post"), createQueryPath(resource), attributes);
    setWriteMark(false);
}

void ZoteroApiWritableUserRequest::postJson(const QString &resource, const QVariant &userData,
                                            const QVariant &value)
{
    CallDetails::HttpHeaders headers;
    headers.insert(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QHash<QString, QVariant> body {{QString(), JsonUtils::formatJson(value, true)}};
    postUnderWriteMark(resource, callAttributes(userData, body, headers));
}
