#include "remote/WebServiceExchange.h"

#include <QUrl>
#include <QUrlQuery>

#include "libCorvanta/JsonUtils.h"

QByteArray WebServiceCall::path() const
{
    const int mark = target.indexOf('?');
    return mark < 0 ? target : target.left(mark);
}

QString WebServiceCall::query(const QString &key) const
{
    const int mark = target.indexOf('?');
    if (mark < 0)
        return QString();
    return QUrlQuery(QString::fromUtf8(target.mid(mark + 1)))
            .queryItemValue(key, QUrl::FullyDecoded);
}

bool WebServiceCall::hasQuery(const QString &key) const
{
    const int mark = target.indexOf('?');
    return mark >= 0 && QUrlQuery(QString::fromUtf8(target.mid(mark + 1))).hasQueryItem(key);
}

WebServiceAnswer WebServiceAnswer::json(int status, const QVariant &body,
                                        const QByteArray &contentType)
{
    return text(status, JsonUtils::formatJson(body), contentType);
}

WebServiceAnswer WebServiceAnswer::text(int status, const QByteArray &body,
                                        const QByteArray &contentType)
{
    WebServiceAnswer answer;
    answer.status = status;
    answer.body = body;
    answer.header("Content-Type", contentType);
    return answer;
}
