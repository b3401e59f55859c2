/*
 * Declares the item calls as slots and their outcomes as signals, one result and one failure
 * signal for each call type. The private handlers connect the two by the CallType stored with the
 * call. For a file, the caller first asks for authorisation, then uploads the data itself, and
 * last reports the upload as finished. The user id must be set before any slot is called.
 */
#pragma once

#include <QByteArray>

#include "openapi/ZoteroApiCreateItems.h"
#include "openapi/ZoteroApiItemList.h"
#include "openapi/ZoteroApiMultiCreateFileResponse.h"
#include "openapi/ZoteroApiMultiCreateItemResponse.h"
#include "remote/ZoteroApiWritableUserRequest.h"

// The items of a user's Zotero library: lists those changed since a library
// version, creates items, and authorises and registers file uploads (the
// upload itself is the caller's).
class ZoteroApiRequestItems : public ZoteroApiWritableUserRequest
{
    Q_OBJECT

public:
    // The value travels in the call's user data and is cast back from it in the handlers, so a new
    // entry needs a case in both switches.
    enum class CallType {
        getItems = 0,
        postItems = 1,
        postFileUploadFinished = 2,
        postFileAuthorization = 3
    };
    Q_ENUM(CallType)

    explicit ZoteroApiRequestItems(QNetworkAccessManager *manager = nullptr);
    ~ZoteroApiRequestItems() override;

signals:
    void getItemsResult(const ZoteroApiItemList &result,
                        const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemsFailed(const ApiError &apiError);
    void postItemsResult(const ZoteroApiMultiCreateItemResponse &result,
                         const ApiRequest::ReplyHeaders &replyHeaders);
    void postItemsFailed(const ApiError &apiError);
    // Carries raw bytes, not a parsed type, because the call is accepted with a status that has no
    // content.
    void postFileUploadFinishedResult(const QByteArray &result,
                                      const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileUploadFinishedFailed(const ApiError &apiError);
    void postFileAuthorizationResult(const ZoteroApiMultiCreateFileResponse &result,
                                     const ApiRequest::ReplyHeaders &replyHeaders);
    void postFileAuthorizationFailed(const ApiError &apiError);

public slots:
    // The page size as getCollections() takes it.
    virtual void getItems(int since, int includetrashed, int pageSize = 0);
    virtual void postItems(ZoteroApiCreateItems items);
    // To be called after the upload itself; the body must already be form-encoded, as it is sent
    // unchanged.
    virtual void postFileUploadFinished(const QString &itemKey, const QByteArray &encodedBody);
    // The first step of an upload. Its answer is parsed, and an answer that cannot be delivered is
    // reported through postFileAuthorizationFailed().
    virtual void postFileAuthorization(const QString &itemKey, const QByteArray &encodedBody);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;

private:
    // Shared by both file slots; the type selects the signals for the answer, and acceptedStatus
    // is the HTTP status that counts as success.
    void postFileForm(CallType type, const QString &itemKey, const QByteArray &encodedBody,
                      unsigned int acceptedStatus);
};
