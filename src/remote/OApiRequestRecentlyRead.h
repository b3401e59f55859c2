#pragma once

#include "openapi/OApiRecentlyRead.h"
#include "openapi/OApiRecentlyReadList.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "recently_read" resource: where the user last read each
// attached file. Lists the positions, stores one, and deletes those of one
// file or all of them.
class OApiRequestRecentlyRead : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { DeleteRecentlyRead, GetRecentlyRead, SaveRecentlyRead };
    Q_ENUM(CallType)

    explicit OApiRequestRecentlyRead(QNetworkAccessManager *manager = nullptr);

    // A path may carry the query of a "delete", which sends no parameters.
    QUrl createRequestUrl(const QString &path) const override;

public slots:
    // Without a file id the positions of every file are deleted.
    virtual void deleteRecentlyRead(const Option<QString> &fileId);
    virtual void deleteRecentlyRead();
    virtual void getRecentlyRead(const Option<qint32> &limit);
    virtual void getRecentlyRead();
    virtual void saveRecentlyRead(const OApiRecentlyRead &body);

signals:
    void deleteRecentlyReadResult();
    void deleteRecentlyReadFailed(const ApiError &apiError);
    void getRecentlyReadResult(const OApiRecentlyReadList &result);
    void getRecentlyReadFailed(const ApiError &apiError);
    void saveRecentlyReadResult(const OApiRecentlyRead &result);
    void saveRecentlyReadFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
