#include "remote/OApiRequestTrash.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString trashMediaType = QStringLiteral("application/vnd.corvanta-document.1+json");
}

OApiRequestTrash::OApiRequestTrash(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("trash"), 2, manager)
{ }

void OApiRequestTrash::deleteDocument(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(DeleteDocument));
    request.expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestTrash::getDocument(const QString &id, const Option<QString> &view)
{
    OApiRequestCall request(QVariant::fromValue(GetDocument));
    request.accept(trashMediaType).parameter(QStringLiteral("view"), view).expect(200);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(id)),
         request.attributes());
}

void OApiRequestTrash::getDocument(const QString &id)
{
    getDocument(id, {});
}

void OApiRequestTrash::restoreDocument(const QString &id)
{
    OApiRequestCall request(QVariant::fromValue(RestoreDocument));
    request.expect(204);
    call(QStringLiteral("post"),
         createQueryPath(QStringLiteral("%1/restore").arg(OApiRequestCall::pathSegment(id))),
         request.attributes());
}

void OApiRequestTrash::getDocuments(int limit, const Option<QString> &marker,
                                    const Option<QString> &view, const Option<QString> &groupId,
                                    const Option<QString> &modifiedSince)
{
    OApiRequestCall request(QVariant::fromValue(GetDocuments));
    request.recordResult<OApiUserDocuments>()
            .accept(trashMediaType)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .parameter(QStringLiteral("view"), view)
            .parameter(QStringLiteral("group_id"), groupId)
            .parameter(QStringLiteral("modified_since"), modifiedSince)
            .expect(200);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestTrash::getDocuments(int limit)
{
    getDocuments(limit, {}, {}, {}, {});
}

void OApiRequestTrash::processCallResult(const QUrl &, const QVariant &result,
                                         const ApiRequest::ReplyHeaders &replyHeaders,
                                         const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case DeleteDocument:
        emit deleteDocumentResult();
        break;
    case GetDocument:
        oapiReadRecord<OApiUserDocument>(
                result, "OApiUserDocument",
                [this](const OApiUserDocument &r) { emit getDocumentResult(r); },
                [this](const ApiError &e) { emit getDocumentFailed(e); });
        break;
    case RestoreDocument:
        emit restoreDocumentResult();
        break;
    case GetDocuments:
        oapiReadRecord<OApiUserDocuments>(
                result, "OApiUserDocuments",
                [&](const OApiUserDocuments &r) { emit getDocumentsResult(r, replyHeaders); },
                [this](const ApiError &e) { emit getDocumentsFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestTrash::processCallFailed(const QUrl &, const ApiError &apiError,
                                         const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case DeleteDocument:
        emit deleteDocumentFailed(apiError);
        break;
    case GetDocument:
        emit getDocumentFailed(apiError);
        break;
    case RestoreDocument:
        emit restoreDocumentFailed(apiError);
        break;
    case GetDocuments:
        emit getDocumentsFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestTrash.cpp"
