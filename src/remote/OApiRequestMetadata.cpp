#include "remote/OApiRequestMetadata.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString plainDocumentMediaType
        = QStringLiteral("application/vnd.corvanta-plain-document.1+json");
}

OApiRequestMetadata::OApiRequestMetadata(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("metadata"), 2, manager)
{ }

void OApiRequestMetadata::lookup(CallType callType, const QString &name,
                                 const Option<QString> &value)
{
    OApiRequestCall request(QVariant::fromValue(callType));
    request.accept(plainDocumentMediaType).parameter(name, value);
    call(QStringLiteral("get"), createQueryPath(name), request.attributes());
}

void OApiRequestMetadata::lookupPmid(const Option<QString> &pmid)
{
    lookup(LookupPmid, QStringLiteral("pmid"), pmid);
}

void OApiRequestMetadata::lookupPmid()
{
    lookupPmid({});
}

void OApiRequestMetadata::search(const Option<QString> &arxiv, const Option<QString> &doi,
                                 const Option<QString> &pmid, const Option<QString> &title,
                                 const Option<QString> &filehash, const Option<QString> &authors,
                                 const Option<QString> &year, const Option<QString> &source)
{
    OApiRequestCall request(QVariant::fromValue(Search));
    request.accept(QStringLiteral("application/vnd.corvanta-document-lookup.1+json"))
            .parameter(QStringLiteral("arxiv"), arxiv)
            .parameter(QStringLiteral("doi"), doi)
            .parameter(QStringLiteral("pmid"), pmid)
            .parameter(QStringLiteral("title"), title)
            .parameter(QStringLiteral("filehash"), filehash)
            .parameter(QStringLiteral("authors"), authors)
            .parameter(QStringLiteral("year"), year)
            .parameter(QStringLiteral("source"), source);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestMetadata::search()
{
    search({}, {}, {}, {}, {}, {}, {}, {});
}

void OApiRequestMetadata::lookupArxiv(const Option<QString> &arxiv)
{
    lookup(LookupArxiv, QStringLiteral("arxiv"), arxiv);
}

void OApiRequestMetadata::lookupArxiv()
{
    lookupArxiv({});
}

void OApiRequestMetadata::lookupDoi(const Option<QString> &doi)
{
    lookup(LookupDoi, QStringLiteral("doi"), doi);
}

void OApiRequestMetadata::lookupDoi()
{
    lookupDoi({});
}

void OApiRequestMetadata::processCallResult(const QUrl &, const QVariant &result,
                                            const ApiRequest::ReplyHeaders &,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case LookupPmid:
        oapiReadRecord<OApiPlainDocument>(
                result, "OApiPlainDocument",
                [this](const OApiPlainDocument &r) { emit lookupPmidResult(r); },
                [this](const ApiError &e) { emit lookupPmidFailed(e); });
        break;
    case Search:
        oapiReadRecord<OApiMetadataLookupResult>(
                result, "OApiMetadataLookupResult",
                [this](const OApiMetadataLookupResult &r) { emit searchResult(r); },
                [this](const ApiError &e) { emit searchFailed(e); });
        break;
    case LookupArxiv:
        oapiReadRecord<OApiPlainDocument>(
                result, "OApiPlainDocument",
                [this](const OApiPlainDocument &r) { emit lookupArxivResult(r); },
                [this](const ApiError &e) { emit lookupArxivFailed(e); });
        break;
    case LookupDoi:
        oapiReadRecord<OApiPlainDocument>(
                result, "OApiPlainDocument",
                [this](const OApiPlainDocument &r) { emit lookupDoiResult(r); },
                [this](const ApiError &e) { emit lookupDoiFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestMetadata::processCallFailed(const QUrl &, const ApiError &apiError,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case LookupPmid:
        emit lookupPmidFailed(apiError);
        break;
    case Search:
        emit searchFailed(apiError);
        break;
    case LookupArxiv:
        emit lookupArxivFailed(apiError);
        break;
    case LookupDoi:
        emit lookupDoiFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestMetadata.cpp"
