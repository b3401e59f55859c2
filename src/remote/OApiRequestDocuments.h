#pragma once

#include "openapi/OApiUserDocument.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "documents" resource: pages of the documents of the library
// or of a group, and the reading, creation, change, trashing and removal of
// one.
class OApiRequestDocuments : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType {
        TrashDocument,
        CreateDocument,
        GetDocuments,
        DeleteDocument,
        UpdateDocument,
        GetDocument
    };
    Q_ENUM(CallType)

    explicit OApiRequestDocuments(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void trashDocument(const QString &id);
    virtual void createDocument(const OApiUserDocument &newDocument);
    virtual void getDocuments(int limit, const Option<QString> &marker, const Option<QString> &view,
                              const Option<QString> &groupId, const Option<QString> &modifiedSince,
                              const Option<QString> &deletedSince);
    virtual void getDocuments(int limit);
    virtual void deleteDocument(const QString &id);
    // With ifUnmodifiedSince the server changes its copy only when it has not
    // changed since that time.
    virtual void updateDocument(const OApiUserDocument &document, const QString &id,
                                const Option<QString> &ifUnmodifiedSince);
    virtual void updateDocument(const OApiUserDocument &document, const QString &id);
    // Sends the prepared body as it stands: only the keys it holds change.
    virtual void updateDocument(const QVariantMap &body, const QString &id,
                                const Option<QString> &ifUnmodifiedSince);
    virtual void getDocument(const QString &id, const Option<QString> &view);
    virtual void getDocument(const QString &id);

signals:
    void trashDocumentResult();
    void trashDocumentFailed(const ApiError &apiError);
    void createDocumentResult(const OApiUserDocument &result,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void createDocumentFailed(const ApiError &apiError);
    void getDocumentsResult(const OApiUserDocuments &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getDocumentsFailed(const ApiError &apiError);
    void deleteDocumentResult();
    void deleteDocumentFailed(const ApiError &apiError);
    void updateDocumentResult(const OApiUserDocument &result,
                              const ApiRequest::ReplyHeaders &replyHeaders);
    void updateDocumentFailed(const ApiError &apiError);
    void getDocumentResult(const OApiUserDocument &result);
    void getDocumentFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
