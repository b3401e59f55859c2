#include "remote/OApiRequestFiles.h"

#include "remote/OApiRequestCall.h"

namespace {
const QString filesMediaType = QStringLiteral("application/vnd.corvanta-file.1+json");
}

OApiRequestFiles::OApiRequestFiles(QNetworkAccessManager *manager)
    : OpenApiRequest(QStringLiteral("files"), 2, manager)
{ }

void OApiRequestFiles::getFilesList(const Option<QString> &documentId,
                                    const Option<QString> &groupId,
                                    const Option<QString> &addedSince,
                                    const Option<QString> &deletedSince,
                                    Option<bool> includeTrashed, const Option<QString> &catalogId,
                                    Option<qint32> limit, const Option<QString> &marker)
{
    OApiRequestCall request(QVariant::fromValue(GetFilesList));
    request.accept(filesMediaType)
            .parameter(QStringLiteral("document_id"), documentId)
            .parameter(QStringLiteral("group_id"), groupId)
            .parameter(QStringLiteral("added_since"), addedSince)
            .parameter(QStringLiteral("deleted_since"), deletedSince)
            .parameter(QStringLiteral("include_trashed"), includeTrashed)
            .parameter(QStringLiteral("catalog_id"), catalogId)
            .parameter(QStringLiteral("limit"), limit)
            .parameter(QStringLiteral("marker"), marker)
            .expect(200);
    call(QStringLiteral("get"), createQueryPath(QString()), request.attributes());
}

void OApiRequestFiles::getFilesList()
{
    getFilesList({}, {}, {}, {}, {}, {}, {}, {});
}

void OApiRequestFiles::downloadFile(const QString &fileId, const QString &bodyFile,
                                    qint64 sizeLimit)
{
    OApiRequestCall request(QVariant::fromValue(DownloadFile));
    request.resultToFile(bodyFile, sizeLimit).expect(200);
    call(QStringLiteral("get"), createQueryPath(OApiRequestCall::pathSegment(fileId)),
         request.attributes());
}

void OApiRequestFiles::deleteFile(const QString &fileId)
{
    OApiRequestCall request(QVariant::fromValue(DeleteFile));
    request.expect(204);
    call(QStringLiteral("delete"), createQueryPath(OApiRequestCall::pathSegment(fileId)),
         request.attributes());
}

void OApiRequestFiles::uploadFile(const QByteArray &file, const Option<QString> &documentId,
                                  const Option<QString> &contentDisposition,
                                  const Option<QString> &contentType)
{
    OApiRequestCall request(QVariant::fromValue(UploadFile));
    if (contentType.hasValue())
        request.contentType(contentType.value());
    if (documentId.hasValue()) {
        const QString base
                = createRequestUrl(QString()).toString(QUrl::RemovePort | QUrl::StripTrailingSlash);
        request.header(QStringLiteral("Link"),
                       QStringLiteral("<%1/documents/%2>; rel=\"document\"")
                               .arg(base, OApiRequestCall::pathSegment(documentId.value())));
    }
    request.accept(filesMediaType);
    if (contentDisposition.hasValue())
        request.header(QStringLiteral("Content-Disposition"), contentDisposition.value());
    request.rawBody(file).expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestFiles::uploadFile(const QByteArray &file)
{
    OApiRequestCall request(QVariant::fromValue(UploadFile));
    request.accept(filesMediaType).rawBody(file).expect(201);
    call(QStringLiteral("post"), createQueryPath(QString()), request.attributes());
}

void OApiRequestFiles::processCallResult(const QUrl &, const QVariant &result,
                                         const ApiRequest::ReplyHeaders &replyHeaders,
                                         const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetFilesList:
        oapiReadRecord<OApiFilesMetadataResultList>(
                result, "OApiFilesMetadataResultList",
                [&](const OApiFilesMetadataResultList &r) {
                    emit getFilesListResult(r, replyHeaders);
                },
                [this](const ApiError &e) { emit getFilesListFailed(e); });
        break;
    case DownloadFile:
        emit downloadFileSaved(result.toString(), replyHeaders);
        break;
    case DeleteFile:
        emit deleteFileResult();
        break;
    case UploadFile:
        oapiReadRecord<OApiFileMetadata>(
                result, "OApiFileMetadata",
                [this](const OApiFileMetadata &r) { emit uploadFileResult(r); },
                [this](const ApiError &e) { emit uploadFileFailed(e); });
        break;
    default:
        break;
    }
}

void OApiRequestFiles::processCallFailed(const QUrl &, const ApiError &apiError,
                                         const QVariant &userData)
{
    switch (oapiCallTypeOf<CallType>(userData)) {
    case GetFilesList:
        emit getFilesListFailed(apiError);
        break;
    case DownloadFile:
        emit downloadFileFailed(apiError);
        break;
    case DeleteFile:
        emit deleteFileFailed(apiError);
        break;
    case UploadFile:
        emit uploadFileFailed(apiError);
        break;
    default:
        break;
    }
}

#include "moc_OApiRequestFiles.cpp"
