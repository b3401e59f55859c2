#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QStringList>

#include "data/SyncTokenMapper.h"
#include "openapi/OApiFilesMetadataResultList.h"
#include "remote/ApiFilesTasklet.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"
#include "remote/RemoteGroup.h"

class DocumentFileDatabaseOperations;
class FilesSyncProcessor;
class GroupsSyncProcessor;

// Lists the files added to a group since its FilesAdded token, page by page:
// attaches each to its local document (keeping an attachment of the same
// content), schedules the downloads, saves the changed attachment lists, and
// stores the first page's "date" as the next token once the last page is in.
class ApiAddedFilesSinceTasklet : public ApiFilesTasklet
{
    Q_OBJECT

public:
    explicit ApiAddedFilesSinceTasklet(QObject *parent = nullptr);

    void run() override;

    // idConvertToLocalId: server document uuid to local document id, one
    // entry per synced document.
    virtual void setParameters(const RemoteGroup &group,
                               const QHash<QString, int> &idConvertToLocalId,
                               DocumentFileDatabaseOperations *localDataStore,
                               const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                               GroupsSyncProcessor *remoteGroupsList,
                               SyncTokenMapper::Pointer syncTokenMapper);

    // A file of a document not in the table is logged and skipped instead
    // of failing the listing.
    void setSkipFilesOfUnsyncedDocuments(bool skip) { m_skipFilesOfUnsyncedDocuments = skip; }

    void processFirstPage();
    void nextPageGetFilesList(const QString &groupId, const QString &since, const QString &marker,
                              int limit);

signals:
    void getFilesAddedSinceSuccess();
    void getFilesAddedSinceFailed(ApiError apiError);
    void progressChanged(int processed, int total);

private slots:
    void getFilesListResult(OApiFilesMetadataResultList result,
                            ApiRequest::ReplyHeaders replyHeaders);
    void getFilesListFailed(ApiError apiError);

private:
    SyncTokenMapper::SyncToken m_token;
    QHash<QString, int> m_knownDocuments;
    DocumentFileDatabaseOperations *m_localDataStore = nullptr;
    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    SyncTokenMapper::Pointer m_syncTokenMapper;
    QString m_date;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
    RemoteGroup m_group;
    QStringList m_locallyRemovedFileIds;
    GroupsSyncProcessor *m_groupsProcessor = nullptr;
    int m_processed = 0;
    int m_total = 0;
    bool m_skipFilesOfUnsyncedDocuments = false;
};
