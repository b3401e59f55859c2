#pragma once

#include <QHash>
#include <QSharedPointer>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiFilesMetadataResultList.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"
#include "remote/RemoteGroup.h"

class DocumentFileDatabaseOperations;
class FilesSyncProcessor;

// Lists the files deleted from a group since its FilesDeleted token, page by
// page, removes those attachments from the library and from the pending
// downloads, and stores the first page's "date" as the next token once the
// last page is in.
class ApiDeletedFilesSinceTasklet : public ApiFilesTasklet
{
    Q_OBJECT

public:
    explicit ApiDeletedFilesSinceTasklet(QObject *parent = nullptr);

    void run() override;

    virtual void setParameters(const RemoteGroup &group,
                               DocumentFileDatabaseOperations *localDataStore,
                               const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                               SyncTokenMapper::Pointer syncTokenMapper);

    void processFirstPage();
    void nextPageGetFilesList(const QString &groupId, const QString &since, const QString &marker,
                              int limit);

signals:
    void getFilesDeletedSinceSuccess();
    void getFilesDeletedSinceFailed(ApiError apiError);
    void progressChanged(int processed, int total);

private slots:
    void getFilesListResult(OApiFilesMetadataResultList result,
                            ApiRequest::ReplyHeaders replyHeaders);
    void getFilesListFailed(ApiError apiError);

private:
    SyncTokenMapper::SyncToken m_token;
    DocumentFileDatabaseOperations *m_localDataStore = nullptr;
    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    SyncTokenMapper::Pointer m_syncTokenMapper;
    QString m_date;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
    RemoteGroup m_group;
    QHash<QString, RemoteFile> m_pendingUnlinks;
    int m_processed = 0;
    int m_total = 0;
};
