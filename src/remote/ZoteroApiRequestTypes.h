/*
 * Declares three read-only schema queries, each with its own result and failure signal. A slot
 * starts a call and returns nothing; the private handlers later emit one of the signals chosen by
 * the CallType kept with that call. No user id has to be set first.
 */
#pragma once

#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiItemTypeFieldList.h"
#include "openapi/ZoteroApiItemTypeList.h"
#include "remote/ZoteroApiRequest.h"

// Reads the Zotero web API's item type schema: the item types, and the
// fields and creator types of one item type.
class ZoteroApiRequestTypes : public ZoteroApiRequest
{
    Q_OBJECT

public:
    // Stored with the call and read back as a number, so the values must stay distinct.
    enum class CallType { getItemTypes = 0, getItemTypeFields = 1, getItemTypeCreatorTypes = 2 };
    Q_ENUM(CallType)

    explicit ZoteroApiRequestTypes(QNetworkAccessManager *manager = nullptr);
    ~ZoteroApiRequestTypes() override;

signals:
    void getItemTypesResult(const ZoteroApiItemTypeList &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypesFailed(const ApiError &apiError);
    // The signal does not name the item type asked for, so a caller with several queries under way
    // must keep track of that itself.
    void getItemTypeFieldsResult(const ZoteroApiItemTypeFieldList &result,
                                 const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypeFieldsFailed(const ApiError &apiError);
    void getItemTypeCreatorTypesResult(const ZoteroApiCreatorList &result,
                                       const ApiRequest::ReplyHeaders &replyHeaders);
    void getItemTypeCreatorTypesFailed(const ApiError &apiError);

public slots:
    virtual void getItemTypes();
    // Expects the item type's API name, which is sent as given.
    virtual void getItemTypeFields(const QString &itemtype);
    virtual void getItemTypeCreatorTypes(const QString &itemtype);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
