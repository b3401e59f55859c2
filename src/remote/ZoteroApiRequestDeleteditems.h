/*
 * Declares a read-only user request with one slot and a result and a failure signal; the private
 * handlers override the base class's hooks and link the two ends. The user id has to be set before
 * the slot is called, because the path is built from it at that moment.
 */
#pragma once

#include "openapi/ZoteroApiDeleted.h"
#include "remote/ZoteroApiUserRequest.h"

// Lists the keys of the items and collections deleted from a user's Zotero
// library since a library version.
class ZoteroApiRequestDeleteditems : public ZoteroApiUserRequest
{
    Q_OBJECT

public:
    enum class CallType { deletedItems = 0 };
    Q_ENUM(CallType)

    explicit ZoteroApiRequestDeleteditems(QNetworkAccessManager *manager = nullptr);
    ~ZoteroApiRequestDeleteditems() override;

signals:
    void deletedItemsResult(const ZoteroApiDeleted &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void deletedItemsFailed(const ApiError &apiError);

public slots:
    // Returns nothing: the answer comes through deletedItemsResult() or deletedItemsFailed().
    virtual void deletedItems(int since);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
