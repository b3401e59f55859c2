#include "remote/FakeFilesStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "data/DocumentFile.h"
#include "libCorvanta/Uuid.h"
#include "remote/ApiAddedFilesSinceTasklet.h"
#include "remote/FakeApiRequestFiles.h"
#include "remote/FakeDocumentsStorage.h"

FakeFilesStorage::FakeFilesStorage(FakeDocumentsStorage *storage, QObject *parent)
    : RemoteFilesProxy(parent)
    , m_addedSinceTasklet(new ApiAddedFilesSinceTasklet(nullptr), &QObject::deleteLater)
    , m_documentsStorage(storage)
{
    m_addedSinceTasklet->setFilesApiFactory([this] { return createFakeFilesApi(); });
    connect(m_addedSinceTasklet.data(), &ApiAddedFilesSinceTasklet::getFilesAddedSinceSuccess, this,
            &RemoteFilesProxy::getFilesAddedSinceSuccess);
    connect(m_addedSinceTasklet.data(), &ApiAddedFilesSinceTasklet::getFilesAddedSinceFailed, this,
            &RemoteFilesProxy::getFilesAddedSinceFailed);
}

FakeFilesStorage::~FakeFilesStorage()
{
    delete m_fakeFilesApi.data();
}

OApiRequestFiles *FakeFilesStorage::createFakeFilesApi()
{
    if (!m_fakeFilesApi)
        m_fakeFilesApi = new FakeApiRequestFiles;
    return m_fakeFilesApi.data();
}

void FakeFilesStorage::setRecentlyAddedFiles(const OApiFilesMetadataResultList &files)
{
    createFakeFilesApi();
    m_fakeFilesApi->setRecentlyAddedFiles(files);
}

void FakeFilesStorage::clearRecentlyAddedFiles()
{
    createFakeFilesApi();
    m_fakeFilesApi->clearRecentlyAddedFiles();
}

QString FakeFilesStorage::serverFileName(const QString &hash) const
{
    // The hash names a file inside the store and nothing else.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_-]+$"));
    if (!plainName.match(hash).hasMatch())
        return QString();
    const QString folder
            = QCoreApplication::applicationDirPath() + QStringLiteral("/serverSideFiles");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + hash + QStringLiteral(".pdf");
}

QUrl FakeFilesStorage::uploadFile(const QString &localPath, const QString &hash)
{
    const QString target = serverFileName(hash);
    if (target.isEmpty())
        return QUrl();
    // The same content may be on the server already, for another document.
    if (!QFile::exists(target) && !QFile::copy(localPath, target))
        return QUrl();
    return QUrl(QStringLiteral("server://") + hash);
}

void FakeFilesStorage::get(const RemoteFile &file, const QDir &destination)
{
    emit callInvoked();
    if (!m_downloadServiceAvailable) {
        emit getFailed(file, ApiError(ApiError::ServiceUnavailable, QString()));
        return;
    }
    const QString source = serverFileName(file.hash);
    if (source.isEmpty() || !QFile::exists(source)) {
        emit getFailed(
                file,
                ApiError(ApiError::ResourceNotFound, QStringLiteral("File not found on server")));
        return;
    }
    const QString target = destination.absoluteFilePath(file.hash + QStringLiteral(".pdf"));
    // A file already there has this very content: it is named by its hash.
    if (!QFile::exists(target) && !QFile::copy(source, target)) {
        emit getFailed(file,
                       ApiError(ApiError::UnknownError,
                                QStringLiteral("Could not write the downloaded file")));
        return;
    }
    RemoteFile downloaded = file;
    downloaded.url = QUrl::fromLocalFile(target);
    emit got(downloaded);
}

void FakeFilesStorage::upload(const RemoteFile &file)
{
    uploadSync(file);
}

Option<RemoteFile> FakeFilesStorage::uploadSync(const RemoteFile &file)
{
    emit callInvoked();
    if (!m_uploadServiceAvailable) {
        emit uploadFailed(file, ApiError(ApiError::ServiceUnavailable, QString()));
        return {};
    }
    const QFileInfo localFile(file.url.toLocalFile());
    if (!localFile.isFile()) {
        emit uploadFailed(
                file,
                ApiError(ApiError::ClientResourceNotFound, QStringLiteral("Local file not found")));
        return {};
    }
    if (localFile.size() > m_fileSizeLimit) {
        emit uploadFailed(file, ApiError(ApiError::FileSizeLimitExceeded, QString()));
        return {};
    }

    RemoteFile record = file;
    record.setRemoteFileUuid(Corvanta::Uuid::createUuid());
    if (uploadFile(localFile.absoluteFilePath(), file.hash).isEmpty()) {
        emit uploadFailed(
                file, ApiError(ApiError::UnknownError, QStringLiteral("Could not store the file")));
        return {};
    }

    const QString documentUuid = file.remoteDocumentUuid();
    if (!m_documentsStorage || !m_documentsStorage->hasDocument(documentUuid)) {
        emit uploadFailed(file, ApiError(ApiError::ResourceNotFound, QString()));
        return {};
    }
    const Document::Pointer document = m_documentsStorage->document(documentUuid).document;
    if (!document) {
        emit uploadFailed(file, ApiError(ApiError::ResourceNotFound, QString()));
        return {};
    }

    DocumentFile attachment(file.hash, QUrl());
    attachment.setRemoteFileUuid(record.remoteFileUuid());
    attachment.setLocalFile(file.url);

    QList<DocumentFile> files = document->files();
    for (const DocumentFile &existing : qAsConst(files)) {
        if (existing.hash() == file.hash) {
            emit uploadFailed(file,
                              ApiError(ApiError::UnknownError,
                                       QStringLiteral("File already exists for document")));
            return {};
        }
    }
    files.append(attachment);
    document->setFiles(files);
    m_documentsStorage->recordChange(documentUuid);

    emit uploaded(record);
    return record;
}

void FakeFilesStorage::unlink(const RemoteFile &file)
{
    if (m_documentsStorage && m_documentsStorage->hasDocument(file.remoteDocumentUuid())) {
        const Document::Pointer document
                = m_documentsStorage->document(file.remoteDocumentUuid()).document;
        if (document) {
            QList<DocumentFile> remaining;
            const QList<DocumentFile> files = document->files();
            for (const DocumentFile &attachment : files) {
                if (attachment.hash() == file.hash)
                    document->unsetSyncedFileId(attachment.remoteFileUuid());
                else
                    remaining.append(attachment);
            }
            document->setFiles(remaining);
        }
    }
    emit callInvoked();
    emit unlinked(file);
}

void FakeFilesStorage::getFilesAddedSince(
        const RemoteGroup &group, const QHash<QString, int> &idConvertToLocalId,
        DocumentFileDatabaseOperations *localDataStore,
        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
        GroupsSyncProcessor *remoteGroupsList, SyncTokenMapper::Pointer syncTokenMapper)
{
    m_filesSyncProcessor = filesSyncProcessor;
    m_addedSinceTasklet->setParameters(group, idConvertToLocalId, localDataStore,
                                       filesSyncProcessor, remoteGroupsList, syncTokenMapper);
    m_addedSinceTasklet->run();
}

void FakeFilesStorage::getFilesDeletedSince(const RemoteGroup &, DocumentFileDatabaseOperations *,
                                            const QSharedPointer<FilesSyncProcessor> &,
                                            SyncTokenMapper::Pointer)
{
    emit getFilesDeletedSinceSuccess();
}

#include "moc_FakeFilesStorage.cpp"
