#pragma once

#include "openapi/OApiUserDocument.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "trash" resource: pages of the trashed documents, the reading
// of one, and its restoring or removal for good.
class OApiRequestTrash : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { DeleteDocument, GetDocument, RestoreDocument, GetDocuments };
    Q_ENUM(CallType)

    explicit OApiRequestTrash(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void deleteDocument(const QString &id);
    virtual void getDocument(const QString &id, const Option<QString> &view);
    virtual void getDocument(const QString &id);
    virtual void restoreDocument(const QString &id);
    virtual void getDocuments(int limit, const Option<QString> &marker, const Option<QString> &view,
                              const Option<QString> &groupId, const Option<QString> &modifiedSince);
    virtual void getDocuments(int limit);

signals:
    void deleteDocumentResult();
    void deleteDocumentFailed(const ApiError &apiError);
    void getDocumentResult(const OApiUserDocument &result);
    void getDocumentFailed(const ApiError &apiError);
    void restoreDocumentResult();
    void restoreDocumentFailed(const ApiError &apiError);
    void getDocumentsResult(const OApiUserDocuments &result,
                            const ApiRequest::ReplyHeaders &replyHeaders);
    void getDocumentsFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
