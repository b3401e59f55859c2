#pragma once

#include <QPointer>
#include <QSharedPointer>
#include <QUrl>

#include "openapi/OApiFilesMetadataResultList.h"
#include "remote/RemoteFilesProxy.h"
#include "shared/utils/Option.h"

class ApiAddedFilesSinceTasklet;
class FakeApiRequestFiles;
class FakeDocumentsStorage;
class OApiRequestFiles;

// The file side of a fake web service in place of the remote files proxy:
// files live in a folder beside the executable, the attachment lists in the
// fake documents storage. Answers inside each call; the listing of added
// files runs the real tasklet over a fake files request.
class FakeFilesStorage : public RemoteFilesProxy
{
    Q_OBJECT

public:
    static const qint64 DefaultFileSizeLimit = 52428800; // 50 MiB

    FakeFilesStorage(FakeDocumentsStorage *storage, QObject *parent = nullptr);
    ~FakeFilesStorage() override;

    // The uploaded record with its new remote file uuid; nothing on failure.
    Option<RemoteFile> uploadSync(const RemoteFile &file);
    // Copies the file into the server-side store; its server URL, or an
    // empty URL when it could not be stored.
    QUrl uploadFile(const QString &localPath, const QString &hash);
    // The hash's file in the server-side store, which is made when missing;
    // empty for a hash that is not a plain file name.
    QString serverFileName(const QString &hash) const;

    OApiRequestFiles *createFakeFilesApi();
    void setRecentlyAddedFiles(const OApiFilesMetadataResultList &files);
    void clearRecentlyAddedFiles();
    QSharedPointer<FilesSyncProcessor> filesSyncProcessor() const { return m_filesSyncProcessor; }

    void setUploadServiceAvailable(bool available) { m_uploadServiceAvailable = available; }
    void setDownloadServiceAvailable(bool available) { m_downloadServiceAvailable = available; }
    void setFileSizeLimit(qint64 bytes) { m_fileSizeLimit = bytes; }

public slots:
    void get(const RemoteFile &file, const QDir &destination) override;
    void upload(const RemoteFile &file) override;
    void unlink(const RemoteFile &file) override;
    void getFilesAddedSince(const RemoteGroup &group, const QHash<QString, int> &idConvertToLocalId,
                            DocumentFileDatabaseOperations *localDataStore,
                            const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                            GroupsSyncProcessor *remoteGroupsList,
                            SyncTokenMapper::Pointer syncTokenMapper) override;
    void getFilesDeletedSince(const RemoteGroup &group,
                              DocumentFileDatabaseOperations *localDataStore,
                              const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                              SyncTokenMapper::Pointer syncTokenMapper) override;

signals:
    void callInvoked();

private:
    // Owned; the tasklet only watches it.
    QPointer<FakeApiRequestFiles> m_fakeFilesApi;
    QSharedPointer<ApiAddedFilesSinceTasklet> m_addedSinceTasklet;
    FakeDocumentsStorage *m_documentsStorage;
    bool m_uploadServiceAvailable = true;
    bool m_downloadServiceAvailable = true;
    qint64 m_fileSizeLimit = DefaultFileSizeLimit;
    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
};
