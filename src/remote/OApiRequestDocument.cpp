/*
 * Asks the document resource for canonical ids, canonical records or the download data of a file.
 * Each method stores its call type as user data and passes the path and attributes to call(). When
 * the answer returns, that type decides which record it is read as and which signal carries it.
 * Failed calls and unreadable records share one failure signal per operation.
 */
#include "remote/OApiRequestDocument.h"

#include "remote/OApiRequestCall.h"

QString OApiRequestDocument::IdsList::toCsvString() const
{
    return OApiRequestCall::csvString(ids);
}

QString OApiRequestDocument::Canonical_IdList::toCsvString() const
{
    return OApiRequestCall::csvString(ids);
}

OApiRequestDocument::OApiRequestDocument(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("document"), 2, manager)
{ }

// The ids go as one comma-separated parameter of a POST, not in the path as in documents().
void OApiRequestDocument::canonicalIds(const OApiRequestDocument::IdsList &ids)
{
    OApiRequestCall request(QVariant::fromValue(CanonicalIds));
    request.parameter(QStringLiteral("ids"), ids.toCsvString());
    call(QStringLiteral("post"), createQueryPath(QStringLiteral("canonical_ids/")),
         request.attributes());
}

// The whole list fills one path segment, as pathSegment() leaves commas alone: ids "a" and "b"
// give "canonical/a,b/".
void OApiRequestDocument::documents(const OApiRequestDocument::Canonical_IdList &canonicalId)
{
    const OApiRequestCall request(QVariant::fromValue(Documents));
    call(QStringLiteral("get"),
         createQueryPath(QStringLiteral("canonical/%1/")
                                 .arg(OApiRequestCall::pathSegment(canonicalId.toCsvString()))),
         request.attributes());
}

// Same path form as documents(), but with its own call type, because the answer is read as a
// single record and not as a list.
void OApiRequestDocument::oneDocument(const QString &oneCanonicalId)
{
    const OApiRequestCall request(QVariant::fromValue(OneDocument));
    // The encoded id must go in with the last arg() call: a further one would take the "%2" of an
    // encoded slash, "%2F", for a place marker.
    call(QStringLiteral("get"),
         createQueryPath(
                 QStringLiteral("canonical/%1/").arg(OApiRequestCall::pathSegment(oneCanonicalId))),
         request.attributes());
}

void OApiRequestDocument::downloadUrl(const QString &fileHash)
{
    OApiRequestCall request(QVariant::fromValue(DownloadUrl));
    // The body is wanted as received, so it is kept from being read as JSON.
    request.expect(200).rawResult();
    call(QStringLiteral("get"),
         createQueryPath(
                 QStringLiteral("download/hash/%1/").arg(OApiRequestCall::pathSegment(fileHash))),
         request.attributes());
}

void OApiRequestDocument::processCallResult(const QUrl &, const QVariant &result,
                                            const ApiRequest::ReplyHeaders &replyHeaders,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case CanonicalIds:
        oapiReadRecord<OApiCanonicalDocumentIds>(
                result, "OApiCanonicalDocumentIds",
                [this](const OApiCanonicalDocumentIds &r) { emit canonicalIdsResult(r); },
                [this](const ApiError &e) { emit canonicalIdsFailed(e); });
        break;
    case Documents:
        oapiReadRecord<OApiCanonicalDocuments>(
                result, "OApiCanonicalDocuments",
                [this](const OApiCanonicalDocuments &r) { emit documentsResult(r); },
                [this](const ApiError &e) { emit documentsFailed(e); });
        break;
    case OneDocument:
        oapiReadRecord<OApiCanonicalDocument>(
                result, "OApiCanonicalDocument",
                [this](const OApiCanonicalDocument &r) { emit oneDocumentResult(r); },
                [this](const ApiError &e) { emit oneDocumentFailed(e); });
        break;
    case DownloadUrl:
        // No record is read here, so this case has no parse failure; the bytes go out together
        // with the reply headers.
        emit downloadUrlResult(result.toByteArray(), replyHeaders);
        break;
    // An unknown call type emits nothing.
    default:
        break;
    }
}

// Passes the error on unchanged. A call type added to the enum needs a case here as well as in
// processCallResult().
void OApiRequestDocument::processCallFailed(const QUrl &, const ApiError &apiError,
                                            const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case CanonicalIds:
        emit canonicalIdsFailed(apiError);
        break;
    case Documents:
        emit documentsFailed(apiError);
        break;
    case OneDocument:
        emit oneDocumentFailed(apiError);
        break;
    case DownloadUrl:
        emit downloadUrlFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestDocument.cpp"
