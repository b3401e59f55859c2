#pragma once

#include "openapi/OApiStylesFilterResult.h"
#include "openapi/OApiStylesSearchResult.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "styles" resource: the service's records of given citation
// styles (to learn of newer versions) and a search of its style repository.
class OApiRequestStyles : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Filter, Search };
    Q_ENUM(CallType)

    explicit OApiRequestStyles(QNetworkAccessManager *manager = nullptr);

public slots:
    // The filter is a list of style ids joined with ",".
    virtual void filter(const QString &filter);
    virtual void search(const QString &query, const Option<qint32> &offset,
                        const Option<qint32> &limit);
    virtual void search(const QString &query);

signals:
    void filterResult(const OApiStylesFilterResult &result);
    void filterFailed(const ApiError &apiError);
    void searchResult(const OApiStylesSearchResult &result);
    void searchFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
