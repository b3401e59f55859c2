#pragma once

#include "openapi/OApiEnrichmentContentsFetchResult.h"
#include "openapi/OApiEnrichmentEntitiesFetchResult.h"
#include "openapi/OApiEnrichmentEntitySearchResult.h"
#include "remote/OpenApiRequest.h"

// The web API's "enrichments" resource: a file's table of contents and the
// entities the service found in it, and a search of entities by text.
class OApiRequestEnrichments : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Toc, Search, Entities };
    Q_ENUM(CallType)

    explicit OApiRequestEnrichments(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void toc(const QString &file);
    virtual void search(const QString &q);
    virtual void entities(const QString &file);

signals:
    void tocResult(const OApiEnrichmentContentsFetchResult &result);
    void tocFailed(const ApiError &apiError);
    void searchResult(const OApiEnrichmentEntitySearchResult &result);
    void searchFailed(const ApiError &apiError);
    void entitiesResult(const OApiEnrichmentEntitiesFetchResult &result);
    void entitiesFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
