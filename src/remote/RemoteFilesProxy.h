#pragma once

#include <QDir>
#include <QHash>
#include <QObject>
#include <QSharedPointer>

#include "data/SyncTokenMapper.h"
#include "remote/ApiError.h"
#include "remote/RemoteFile.h"
#include "remote/RemoteGroup.h"

class ApiTasklet;
class ApiWorkQueue;
class DocumentFileDatabaseOperations;
class FilesSyncProcessor;
class GroupsSyncProcessor;
class Organizer;

// The one door through which attached files are downloaded, uploaded and
// deleted on the web service and file changes are listed. Each operation
// returns at once and runs as a tasklet of the proxy's work queue; results
// come back as signals naming the file concerned.
class RemoteFilesProxy : public QObject
{
    Q_OBJECT

public:
    explicit RemoteFilesProxy(QObject *parent = nullptr);
    ~RemoteFilesProxy() override;

    // Drops pending work without a signal and cancels the running tasklets.
    void cancel();
    // Names downloaded files by its rename pattern.
    void setOrganizer(Organizer *organizer);
    // Off: a file of a document missing from the conversion table fails the
    // added-files listing; on: it is logged and skipped, and the listing
    // goes on. For the listings started from here on.
    void setSkipFilesOfUnsyncedDocuments(bool skip) { m_skipFilesOfUnsyncedDocuments = skip; }
    // A download larger than this many bytes fails; the upload limit unless
    // set. For the downloads started from here on.
    void setDownloadSizeLimit(qint64 bytes) { m_downloadSizeLimit = bytes; }

public slots:
    virtual void get(const RemoteFile &file, const QDir &destination);
    virtual void upload(const RemoteFile &file);
    virtual void unlink(const RemoteFile &file);
    virtual void getFilesAddedSince(const RemoteGroup &group,
                                    const QHash<QString, int> &idConvertToLocalId,
                                    DocumentFileDatabaseOperations *localDataStore,
                                    const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                                    GroupsSyncProcessor *remoteGroupsList,
                                    SyncTokenMapper::Pointer syncTokenMapper);
    virtual void getFilesDeletedSince(const RemoteGroup &group,
                                      DocumentFileDatabaseOperations *localDataStore,
                                      const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                                      SyncTokenMapper::Pointer syncTokenMapper);

signals:
    void got(RemoteFile file);
    void getFailed(RemoteFile file, ApiError error);
    void uploaded(RemoteFile file);
    void uploadFailed(RemoteFile file, ApiError error);
    void unlinked(RemoteFile file);
    void unlinkFailed(RemoteFile file, ApiError error);
    void dataFetched(qint64 receivedBytes, qint64 estimatedTotalBytes);
    void dataSent(qint64 sentBytes, qint64 estimatedTotalBytes);
    void fileMetadataReceived(int processed, int total);
    void fileDeletionsReceived(int processed, int total);
    void getFilesAddedSinceSuccess();
    void getFilesAddedSinceFailed(ApiError apiError);
    void getFilesDeletedSinceSuccess();
    void getFilesDeletedSinceFailed(ApiError apiError);

private slots:
    void getFailed(ApiError error);
    void uploadFailed(ApiError error);
    void unlinkFailed(ApiError error);

private:
    // The file of the failing tasklet, as it stands.
    RemoteFile senderFile() const;

    Organizer *m_organizer = nullptr;
    bool m_skipFilesOfUnsyncedDocuments = false;
    qint64 m_downloadSizeLimit;
    ApiWorkQueue *m_workQueue;
};
