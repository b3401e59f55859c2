#include "remote/OApiRequestDocuments.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString documentsMediaType = QStringLiteral("application/vnd.corvanta-document.1+json");
}

OApiRequestDocuments::OApiRequestDocuments(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("documents"), 2, manager)
{ }

void OApiRequestDocuments::trashDocument(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(TrashDocument));
    request.expect(204);
    call(QStringLiteral("post"),
         createQueryPath(QStringLiteral("%1/trash").arg(OApiRequestCall::pathSegment(id))),
         request.attributes());
}

void OApiRequestDocuments::createDocument(const OApiUserDocument &newDocument)
{
    OApiRequestCall request(QVariant::fromValue(CreateDocument));
    request.contentType(documentsMediaType)
            .accept(documentsMediaType)
            .jsonBody(OApiUserDocument::toQVariant(newDocument, false))
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestDocuments::getDocuments(int limit, const Option<QString> &marker,
                                        const Option<QString> &view, const Option<QString> &groupId,
                                        const Option<QString> &modifiedSince,
                                        const Option<QString> &deletedSince)
{
    OApiRequestCall request(QVariant::fromValue(GetDocuments));
    // A page of documents is read straight from its bytes.
    request.recordResult<OApiUserDocuments>()
            .accept(documentsMediaType)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .parameter(QStringLiteral("view"), view)
            .parameter(QStringLiteral("group_id"), groupId)
            .parameter(QStringLiteral("modified_since"), modifiedSince)
            .parameter(QStringLiteral("deleted_since"), deletedSince);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestDocuments::getDocuments(int limit)
{
    getDocuments(limit, {}, {}, {}, {}, {});
}

void OApiRequestDocuments::deleteDocument(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(DeleteDocument));
    request.accept(documentsMediaType).expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestDocuments::updateDocument(const OApiUserDocument &document, const QString &id,
                                          const Option<QString> &ifUnmodifiedSince)
{
    updateDocument(OApiUserDocument::toQVariant(document, true), id, ifUnmodifiedSince);
}

void OApiRequestDocuments::updateDocument(const QVariantMap &body, const QString &id,
                                          const Option<QString> &ifUnmodifiedSince)
{
    OApiRequestCall request(QVariant::fromValue(UpdateDocument));
    request.contentType(documentsMediaType).accept(documentsMediaType);
    if (ifUnmodifiedSince.hasValue())
        request.header(QStringLiteral("if-unmodified-since"), ifUnmodifiedSince.value());
    request.jsonBody(body).expect(200);
    call(QStringLiteral("patch"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestDocuments::updateDocument(const OApiUserDocument &document, const QString &id)
{
    updateDocument(document, id, {});
}

void OApiRequestDocuments::getDocument(const QString &id, const Option<QString> &view)
{
    OApiRequestCall request(QVariant::fromValue(GetDocument));
    request.accept(documentsMediaType).parameter(QStringLiteral("view"), view);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestDocuments::getDocument(const QString &id)
{
    getDocument(id, {});
}

void OApiRequestDocuments::processCallResult(const QUrl &, const QVariant &result,
                                             const ApiRequest::ReplyHeaders &replyHeaders,
                                             const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case TrashDocument:
        emit trashDocumentResult();
        break;
    case CreateDocument:
        oapiReadRecord<OApiUserDocument>(
                result, "OApiUserDocument",
                [&](const OApiUserDocument &r) { emit createDocumentResult(r, replyHeaders); },
                [this](const ApiError &e) { emit createDocumentFailed(e); });
        break;
    case GetDocuments:
        oapiReadRecord<OApiUserDocuments>(
                result, "OApiUserDocuments",
                [&](const OApiUserDocuments &r) { emit getDocumentsResult(r, replyHeaders); },
                [this](const ApiError &e) { emit getDocumentsFailed(e); });
        break;
    case DeleteDocument:
        emit deleteDocumentResult();
        break;
    case UpdateDocument:
        oapiReadRecord<OApiUserDocument>(
                result, "OApiUserDocument",
                [&](const OApiUserDocument &r) { emit updateDocumentResult(r, replyHeaders); },
                [this](const ApiError &e) { emit updateDocumentFailed(e); });
        break;
    case GetDocument:
        oapiReadRecord<OApiUserDocument>(
                result, "OApiUserDocument",
                [this](const OApiUserDocument &r) { emit getDocumentResult(r); },
                [this](const ApiError &e) { emit getDocumentFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestDocuments::processCallFailed(const QUrl &, const ApiError &apiError,
                                             const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case TrashDocument:
        emit trashDocumentFailed(apiError);
        break;
    case CreateDocument:
        emit createDocumentFailed(apiError);
        break;
    case GetDocuments:
        emit getDocumentsFailed(apiError);
        break;
    case DeleteDocument:
        emit deleteDocumentFailed(apiError);
        break;
    case UpdateDocument:
        emit updateDocumentFailed(apiError);
        break;
    case GetDocument:
        emit getDocumentFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestDocuments.cpp"
