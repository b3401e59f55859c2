#include "remote/OApiRequestFolders.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString folderMediaType = QStringLiteral("application/vnd.corvanta-folder.1+json");
const QString folderDocumentMediaType = QStringLiteral("application/vnd.corvanta-document.1+json");

QString folderDocumentsPath(const QString &folderId)
{
    return QStringLiteral("%1/documents").arg(OApiRequestCall::pathSegment(folderId));
}
} // namespace

OApiRequestFolders::OApiRequestFolders(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("folders"), 2, manager)
{ }

void OApiRequestFolders::getDocumentsInFolder(const QString &folderId,
                                              const Option<QString> &marker, int limit,
                                              Option<bool> includeTrashed)
{
    OApiRequestCall request(QVariant::fromValue(GetDocumentsInFolder));
    request.accept(folderDocumentMediaType)
            .parameter(QStringLiteral("marker"), marker)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("include_trashed"), includeTrashed);
    call(QStringLiteral("get"), createQueryPath(folderDocumentsPath(folderId)),
         request.attributes());
}

void OApiRequestFolders::getDocumentsInFolder(const QString &folderId, int limit)
{
    getDocumentsInFolder(folderId, {}, limit, {});
}

void OApiRequestFolders::createFolder(const OApiFolder &folder)
{
    OApiRequestCall request(QVariant::fromValue(CreateFolder));
    request.contentType(folderMediaType)
            .accept(folderMediaType)
            .jsonBody(OApiFolder::toQVariant(folder, false))
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestFolders::putDocumentIntoFolder(const QString &folderId, OApiObjectId objectid)
{
    OApiRequestCall request(QVariant::fromValue(PutDocumentIntoFolder));
    request.contentType(folderDocumentMediaType)
            .jsonBody(OApiObjectId::toQVariant(objectid, false))
            .expect(201);
    call(QStringLiteral("post"), createQueryPath(folderDocumentsPath(folderId)),
         request.attributes());
}

void OApiRequestFolders::updateFolder(const OApiFolder &folder, const QString &folderId)
{
    OApiRequestCall request(QVariant::fromValue(UpdateFolder));
    request.contentType(folderMediaType)
            .accept(folderMediaType)
            .jsonBody(OApiFolder::toQVariant(folder, true))
            .expect(200);
    call(QStringLiteral("patch"), createQueryPath(OApiRequestCall::pathSegment(folderId)),
         request.attributes());
}

void OApiRequestFolders::getFolders(const QString &groupId, int limit,
                                    const Option<QString> &marker)
{
    OApiRequestCall request(QVariant::fromValue(GetFolders));
    request.accept(folderMediaType)
            .parameter(QStringLiteral("group_id"), groupId)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestFolders::getFolders(const QString &groupId, int limit)
{
    getFolders(groupId, limit, {});
}

void OApiRequestFolders::removeFolder(const QString &folderId)
{
    OApiRequestCall request(QVariant::fromValue(RemoveFolder));
    request.expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(folderId)),
         request.attributes());
}

void OApiRequestFolders::removeDocumentFromFolder(const QString &folderId,
                                                  const QString &documentId)
{
    OApiRequestCall request(QVariant::fromValue(RemoveDocumentFromFolder));
    request.expect(204);
    const QString path = QStringLiteral("%1/documents/%2")
                                 .arg(OApiRequestCall::pathSegment(folderId),
                                      OApiRequestCall::pathSegment(documentId));
    call(QStringLiteral("delete"), createQueryPath(path), request.attributes());
}

void OApiRequestFolders::processCallResult(const QUrl &, const QVariant &result,
                                           const ApiRequest::ReplyHeaders &replyHeaders,
                                           const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetDocumentsInFolder:
        oapiReadRecord<OApiObjectIdList>(
                result, "OApiObjectIdList",
                [&](const OApiObjectIdList &r) {
                    emit getDocumentsInFolderResult(r, replyHeaders);
                },
                [this](const ApiError &e) { emit getDocumentsInFolderFailed(e); });
        break;
    case CreateFolder:
        oapiReadRecord<OApiFolder>(
                result, "OApiFolder", [this](const OApiFolder &r) { emit createFolderResult(r); },
                [this](const ApiError &e) { emit createFolderFailed(e); });
        break;
    case PutDocumentIntoFolder:
        emit putDocumentIntoFolderResult();
        break;
    case UpdateFolder:
        oapiReadRecord<OApiFolder>(
                result, "OApiFolder", [this](const OApiFolder &r) { emit updateFolderResult(r); },
                [this](const ApiError &e) { emit updateFolderFailed(e); });
        break;
    case GetFolders:
        oapiReadRecord<OApiFoldersList>(
                result, "OApiFoldersList",
                [&](const OApiFoldersList &r) { emit getFoldersResult(r, replyHeaders); },
                [this](const ApiError &e) { emit getFoldersFailed(e); });
        break;
    case RemoveFolder:
        emit removeFolderResult();
        break;
    case RemoveDocumentFromFolder:
        emit removeDocumentFromFolderResult();
        break;
    default:
        break;
    }
}

void OApiRequestFolders::processCallFailed(const QUrl &, const ApiError &apiError,
                                           const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetDocumentsInFolder:
        emit getDocumentsInFolderFailed(apiError);
        break;
    case CreateFolder:
        emit createFolderFailed(apiError);
        break;
    case PutDocumentIntoFolder:
        emit putDocumentIntoFolderFailed(apiError);
        break;
    case UpdateFolder:
        emit updateFolderFailed(apiError);
        break;
    case GetFolders:
        emit getFoldersFailed(apiError);
        break;
    case RemoveFolder:
        emit removeFolderFailed(apiError);
        break;
    case RemoveDocumentFromFolder:
        emit removeDocumentFromFolderFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestFolders.cpp"
