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
    // With a page size, the listing asks for pages of that many objects
    // (the API sends at most 100); without, the API's default page.
    virtual void getCollections(int since, int pageSize = 0);
    virtual void postCollections(ZoteroApiCreateCollections items);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
