#include "remote/OApiRequestRecentlyRead.h"

#include <QUrlQuery>

#include "remote/OApiRequestCall.h"

OApiRequestRecentlyRead::OApiRequestRecentlyRead(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("recently_read"), 2, manager)
{ }

QUrl OApiRequestRecentlyRead::createRequestUrl(const QString &path) const
{
    const int mark = path.indexOf(QLatin1Char('?'));
    if (mark < 0)
        return OpenApiRequest::createRequestUrl(path);
    QUrl url = OpenApiRequest::createRequestUrl(path.left(mark));
    url.setQuery(path.mid(mark + 1), QUrl::StrictMode);
    return url;
}

void OApiRequestRecentlyRead::deleteRecentlyRead(const Option<QString> &fileId)
{
    OApiRequestCall request(QVariant::fromValue(DeleteRecentlyRead));
    request.expect(204);
    QString path = createQueryPath(QString());
    if (fileId.hasValue()) {
        // Encoded in full, so that "&", "=", "+" or "%" in an id keep it one
        // value; an empty id stays in the query rather than widening the
        // removal to every file.
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("file_id"),
                           QString::fromLatin1(QUrl::toPercentEncoding(fileId.value())));
        path += QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
    }
    call(QStringLiteral("delete"), path, request.attributes());
}

void OApiRequestRecentlyRead::deleteRecentlyRead()
{
    deleteRecentlyRead({});
}

void OApiRequestRecentlyRead::getRecentlyRead(const Option<qint32> &limit)
{
    OApiRequestCall request(QVariant::fromValue(GetRecentlyRead));
    request.parameter(QStringLiteral("limit"), limit).expect(200);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestRecentlyRead::getRecentlyRead()
{
    getRecentlyRead({});
}

void OApiRequestRecentlyRead::saveRecentlyRead(const OApiRecentlyRead &body)
{
    OApiRequestCall request(QVariant::fromValue(SaveRecentlyRead));
    request.contentType(QStringLiteral("application/vnd.corvanta-recently-read.1+json"))
            .jsonBody(OApiRecentlyRead::toQVariant(body, false))
            .expect(200)
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestRecentlyRead::processCallResult(const QUrl &, const QVariant &result,
                                                const ApiRequest::ReplyHeaders &,
                                                const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case DeleteRecentlyRead:
        emit deleteRecentlyReadResult();
        break;
    case GetRecentlyRead:
        oapiReadRecord<OApiRecentlyReadList>(
                result, "OApiRecentlyReadList",
                [this](const OApiRecentlyReadList &r) { emit getRecentlyReadResult(r); },
                [this](const ApiError &e) { emit getRecentlyReadFailed(e); });
        break;
    case SaveRecentlyRead:
        oapiReadRecord<OApiRecentlyRead>(
                result, "OApiRecentlyRead",
                [this](const OApiRecentlyRead &r) { emit saveRecentlyReadResult(r); },
                [this](const ApiError &e) { emit saveRecentlyReadFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestRecentlyRead::processCallFailed(const QUrl &, const ApiError &apiError,
                                                const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case DeleteRecentlyRead:
        emit deleteRecentlyReadFailed(apiError);
        break;
    case GetRecentlyRead:
        emit getRecentlyReadFailed(apiError);
        break;
    case SaveRecentlyRead:
        emit saveRecentlyReadFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestRecentlyRead.cpp"
