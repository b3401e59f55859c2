#pragma once

#include "openapi/OApiMetadataLookupResult.h"
#include "openapi/OApiPlainDocument.h"
#include "remote/OpenApiRequest.h"
#include "shared/utils/Option.h"

// The web API's "metadata" resource: a catalogue record looked up by one
// identifier (PubMed id, arXiv id or DOI), or the catalogue entry that best
// matches several identifying values, with its score.
class OApiRequestMetadata : public OpenApiRequest
{
    Q_OBJECT

public:
    enum CallType { LookupPmid, Search, LookupArxiv, LookupDoi };
    Q_ENUM(CallType)

    explicit OApiRequestMetadata(QNetworkAccessManager *manager = nullptr);

public slots:
    virtual void lookupPmid(const Option<QString> &pmid);
    virtual void lookupPmid();
    virtual void search(const Option<QString> &arxiv, const Option<QString> &doi,
                        const Option<QString> &pmid, const Option<QString> &title,
                        const Option<QString> &filehash, const Option<QString> &authors,
                        const Option<QString> &year, const Option<QString> &source);
    virtual void search();
    virtual void lookupArxiv(const Option<QString> &arxiv);
    virtual void lookupArxiv();
    virtual void lookupDoi(const Option<QString> &doi);
    virtual void lookupDoi();

signals:
    void lookupPmidResult(const OApiPlainDocument &result);
    void lookupPmidFailed(const ApiError &apiError);
    void searchResult(const OApiMetadataLookupResult &result);
    void searchFailed(const ApiError &apiError);
    void lookupArxivResult(const OApiPlainDocument &result);
    void lookupArxivFailed(const ApiError &apiError);
    void lookupDoiResult(const OApiPlainDocument &result);
    void lookupDoiFailed(const ApiError &apiError);

private slots:
    void processCallResult(const QUrl &url, const QVariant &result,
                           const ApiRequest::ReplyHeaders &replyHeaders,
                           const QVariant &userData) override;
    void processCallFailed(const QUrl &url, const ApiError &apiError,
                           const QVariant &userData) override;

private:
    // A lookup by one identifier, sent as a query value (a DOI holds "/").
    void lookup(CallType callType, const QString &name, const Option<QString> &value);
};
