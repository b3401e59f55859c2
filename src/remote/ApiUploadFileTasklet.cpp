#include "remote/ApiUploadFileTasklet.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include "remote/OApiRequestFiles.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/FileTypeDetector.h"
#include "shared/utils/SecureHash.h"

ApiUploadFileTasklet::ApiUploadFileTasklet(QObject *parent)
    : ApiFilesTasklet(parent)
{
    connect(this, &ApiUploadFileTasklet::uploaded, this, &ApiUploadFileTasklet::emitTaskFinished);
    connect(this, &ApiUploadFileTasklet::uploadFailed, this,
            &ApiUploadFileTasklet::emitTaskFinished);
}

void ApiUploadFileTasklet::run()
{
    QFile file(m_remoteFile.url.toLocalFile());
    const qint64 size = file.size();
    LOG << "Document_uuid = " << m_remoteFile.remoteDocumentUuid();
    LOG << "Url = " << m_remoteFile.url.toString();
    LOG << "Length = " << size;

    if (size == 0) {
        fail(ApiError::ClientResourceNotFound);
        return;
    }
    if (size > FileSizeLimit) {
        const QString title = m_remoteFile.document
                ? m_remoteFile.document->fieldValue<QString>(DocumentEnums::TitleField)
                : QString();
        fail(ApiError::FileSizeLimitExceeded,
             tr("A file attached to a document entitled '%1' is larger than the maximum file "
                "size of %2MB and has not been synced.")
                     .arg(title)
                     .arg(250));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        fail(ApiError::ClientResourceNotFound);
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QString currentHash = SecureHash(QCryptographicHash::Sha1).hash(&buffer);
    if (currentHash != m_remoteFile.hash) {
        LOG << "Skipping upload - content changed since import" << file.fileName() << "original"
            << m_remoteFile.hash << "current" << currentHash;
        fail(ApiError::ClientFileContentChanged);
        return;
    }

    QString uploadName = QFileInfo(file.fileName()).fileName();
    if (QFileInfo(uploadName).suffix().isEmpty()) {
        buffer.seek(0);
        const FileTypeDetector::FileType type = FileTypeDetector().detectFileType(&buffer);
        if (type != FileTypeDetector::Unknown)
            uploadName += QLatin1Char('.') + FileTypeDetector::suffixForFileType(type);
    }
    // RFC 5987, so that names beyond ASCII arrive whole.
    const QString disposition
            = QStringLiteral("attachment; filename*=UTF-8''%1")
                      .arg(QString::fromLatin1(QUrl::toPercentEncoding(uploadName)));
    const QString contentType = FileTypeDetector::mimeTypeFromFileExtension(uploadName);
    LOG << "Uploading file" << uploadName << "with mime type" << contentType;

    createFilesApiEngineForUploading()->uploadFile(bytes, m_remoteFile.remoteDocumentUuid(),
                                                   disposition, contentType);
}

ApiError ApiUploadFileTasklet::addProgress(const ApiError &error)
{
    ApiError result = error;
    result.setErrorMessage(QStringLiteral("%1 - upload progress: %2 of %3")
                                   .arg(error.errorMessage())
                                   .arg(m_sentBytes)
                                   .arg(m_estimatedBytes));
    return result;
}

OApiRequestFiles *ApiUploadFileTasklet::createFilesApiEngineForUploading()
{
    OApiRequestFiles *request = createFilesApiEngine();
    const auto unique = Qt::UniqueConnection;
    connect(request, &OApiRequestFiles::uploadFileResult, this,
            &ApiUploadFileTasklet::uploadFileResult, unique);
    connect(request, &OApiRequestFiles::uploadFileFailed, this,
            &ApiUploadFileTasklet::uploadFileFailed, unique);
    connect(request, &ApiRequest::uploadProgress, this, &ApiUploadFileTasklet::uploadProgress,
            unique);
    connect(request, &ApiRequest::uploadProgress, this, &ApiUploadFileTasklet::saveProgress,
            unique);
    return request;
}

void ApiUploadFileTasklet::uploadFileResult(OApiFileMetadata result)
{
    LOG << "File uploaded" << result.id();
    m_remoteFile.setRemoteFileUuid(result.id());
    m_remoteFile.hash = result.filehash();
    emit uploaded(m_remoteFile);
}

void ApiUploadFileTasklet::uploadFileFailed(ApiError apiError)
{
    LOG << "Upload failed: " << apiError.errorMessage();
    emitError(apiError);
}

void ApiUploadFileTasklet::emitError(ApiError apiError)
{
    emit uploadFailed(addProgress(apiError));
}

void ApiUploadFileTasklet::saveProgress(qint64 sentBytes, qint64 estimatedBytes)
{
    m_sentBytes = sentBytes;
    m_estimatedBytes = estimatedBytes;
}

void ApiUploadFileTasklet::fail(ApiError::Error type, const QString &message)
{
    emit uploadFailed(addProgress(ApiError(type, message)));
}

#include "moc_ApiUploadFileTasklet.cpp"
