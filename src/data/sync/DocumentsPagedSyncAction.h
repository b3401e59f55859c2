#pragma once

#include <QExplicitlySharedDataPointer>
#include <QStringList>

#include "data/SyncTokenMapper.h"
#include "data/sync/DocumentsBaseSyncAction.h"
#include "openapi/OApiUserDocuments.h"
#include "remote/ApiPagedWalk.h"
#include "remote/ApiRequest.h"
#include "remote/RemoteDocument.h"

class GroupsSyncProcessor;

// Brings the server's changes to one group's documents into the library:
// the new and changed documents, the deletions, or the trash, page by page
// since the group's last token. The token moves to the first page's "Date"
// only once every page was taken, so a broken run lists the same changes
// again next time.
class DocumentsPagedSyncAction : public DocumentsBaseSyncAction
{
    Q_OBJECT

public:
    enum DocumentLocation { Library = 0, Trash = 1 };

    DocumentsPagedSyncAction(SynchronizeJob::Action action, const QString &groupUuid,
                             DocumentsSyncProcessor *processor,
                             QExplicitlySharedDataPointer<SyncTokenMapper> tokenMapper,
                             SyncDriver *driver, GroupsSyncProcessor *groupsProcessor);

    void start() override;
    void setDocumentsPerPage(int documentsPerPage) { m_documentsPerPage = documentsPerPage; }

private slots:
    void getDocumentsPageResult(const OApiUserDocuments &documents,
                                const ApiRequest::ReplyHeaders &replyHeaders);

private:
    void processNextGroup();
    void getDocumentsInPages();
    void getDocumentsNextPage(const QString &marker);
    void getDocumentsAllPagesFinished();
    QList<RemoteDocument> remoteDocumentsFromApi(const OApiUserDocuments &documents,
                                                 DocumentLocation location) const;

    QExplicitlySharedDataPointer<SyncTokenMapper> m_tokenMapper;
    QStringList m_groups;
    QString m_groupUuid;
    QString m_dateHeader;
    int m_totalCount = 0;
    bool m_firstPage = false;
    ApiPagedWalk::SeenMarkers m_seenMarkers;
    int m_documentsPerPage = 100;
    GroupsSyncProcessor *m_groupsProcessor;
};
