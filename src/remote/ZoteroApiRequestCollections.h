#pragma once

#include "openapi/ZoteroApiCollectionList.h"
#include "openapi/ZoteroApiCreateCollections.h"
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"
#include "remote/ZoteroApiWritableUserRequest.h"

// Lists the collections of a user's Zotero library changed since a library
// version, and creates collections.
class ZoteroApiRequestCollections : public ZoteroApiWritableUserRequest
{
    Q_OBJECT

public:
    enum class CallType { getCollections = 0, postCollections = 1 };
    Q_ENUM(CallType)

    explicit ZoteroApiRequestCollections(QNetworkAccessManager *manager = nullptr);
    ~ZoteroApiRequestCollections() override;

signals:
    void getCollectionsResult(const ZoteroApiCollectionList &result,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void getCollectionsFailed(const ApiError &apiError);
    void postCollectionsResult(const ZoteroApiMultiCreateCollectionResponse &result,
                               const ApiRequest::ReplyHeaders &replyHeaders);
    void postCollectionsFailed(const ApiError &apiError);

public slots:
    virtual void getCollections(int since);
    virtual void postCollections(ZoteroApiCreateCollections items);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
