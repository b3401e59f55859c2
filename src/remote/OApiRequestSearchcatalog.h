#pragma once

#include "openapi/OApiPlainDocumentList.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "search/catalog" resource: one page of the catalogue's
// documents that match a query, optionally within publication years and
// open access only. The reply headers carry the hit count and next page.
class OApiRequestSearchcatalog : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Search };
    Q_ENUM(CallType)

    explicit OApiRequestSearchcatalog(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void search(const QString &query, int limit, const Option<qint32> &minYear,
                        const Option<qint32> &maxYear, const Option<bool> &openAccess);
    virtual void search(const QString &query, int limit);

signals:
    void searchResult(const OApiPlainDocumentList &result,
                      const ApiRequest::ReplyHeaders &replyHeaders);
    void searchFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
