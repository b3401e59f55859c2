#pragma once

#include "openapi/OApiRecommendationsResult.h"
#include "remote/OpenApiRequest.h"

#include <QVector>

// The web API's "recommendations" resource: documents related to the
// catalogue documents of the given ids.
class OApiRequestRecommendations : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { Documents };
    Q_ENUM(CallType)

    // Catalogue ids, sent joined with ",".
    struct IdsList
    {
        QVector<QString> ids;
        QString toCsvString() const;
    };

    explicit OApiRequestRecommendations(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void documents(const OApiRequestRecommendations::IdsList &ids);

signals:
    void documentsResult(const OApiRecommendationsResult &result);
    void documentsFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
