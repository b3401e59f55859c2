#pragma once

#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiCanonicalDocumentIds.h"
#include "openapi/OApiCanonicalDocuments.h"
#include "remote/OpenApiRequest.h"

#include <QByteArray>
#include <QVector>

// The web API's catalogue "document" resource: the catalogue's canonical ids
// of given ids, canonical documents (several or one), and the download
// location of a file by its hash.
class OApiRequestDocument : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { CanonicalIds, Documents, OneDocument, DownloadUrl };
    Q_ENUM(CallType)

    // Ids to map to canonical ids, sent joined with ",".
    struct IdsList
    {
        QVector<QString> ids;
        QString toCsvString() const;
    };
    // Canonical document ids, sent joined with ",".
    struct Canonical_IdList
    {
        QVector<QString> ids;
        QString toCsvString() const;
    };

    explicit OApiRequestDocument(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void canonicalIds(const OApiRequestDocument::IdsList &ids);
    virtual void documents(const OApiRequestDocument::Canonical_IdList &canonicalId);
    virtual void oneDocument(const QString &oneCanonicalId);
    // The answer's body is passed on exactly as received.
    virtual void downloadUrl(const QString &fileHash);

signals:
    void canonicalIdsResult(const OApiCanonicalDocumentIds &result);
    void canonicalIdsFailed(const ApiError &apiError);
    void documentsResult(const OApiCanonicalDocuments &result);
    void documentsFailed(const ApiError &apiError);
    void oneDocumentResult(const OApiCanonicalDocument &result);
    void oneDocumentFailed(const ApiError &apiError);
    void downloadUrlResult(const QByteArray &result, const ApiRequest::ReplyHeaders &replyHeaders);
    void downloadUrlFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;
};
