#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>

#include "data/LocalDataStore.h"
#include "data/SyncTokenMapper.h"
#include "data/TwoWayHash.h"

class RecentlyReadService;
class SqlQuery;

// The library store of a signed-in account: the local store plus the sync
// state of its groups and documents, as far as the annotation exchange
// needs it (the groups with their server uuids, each document's server
// uuid) and the sync tokens.
class RemoteDataStore : public LocalDataStore
{
    Q_OBJECT

public:
    RemoteDataStore(const QString &path, const Account &account, QObject *parent = nullptr,
                    const QSharedPointer<Notification> &notification = {});
    ~RemoteDataStore() override;

    // The document's server uuid; empty when it has none.
    QString remoteUuidFromDocument(Document::Pointer document) const;
    QExplicitlySharedDataPointer<SyncTokenMapper> syncTokenMapper() const
    {
        return m_syncTokenMapper;
    }

    void documentsAboutToBeRemoved(const QList<Document::Pointer> &documents) override;

    // Reading positions and attachments still to send
    // Makes the recently-read service anew, releasing any earlier one.
    void initRecentlyReadService();
    QSharedPointer<RecentlyReadService> recentlyReadService() const;
    // The documents of the chosen groups ("$$") with an attachment still to
    // upload or to delete on the server.
    static QString changesInAttachmentsQuery();
    bool libraryHasAttachmentChanges();
    bool personalLibraryHasAttachmentChanges();
    // Whether a row of the query names a document that still has an
    // attachment that is not a broken local link.
    bool hasNonBrokenDocumentFile(SqlQuery *query);

private:
    void loadGroups();
    void loadDocumentsSyncStatus();
    bool groupHasAttachmentChanges(const QString &groupUuid);

    TwoWayHash<int, QString> m_localToRemoteUuidMap;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    QHash<QString, Group *> m_remoteUuidToGroup;
    // The server uuids of the documents being removed: their local ids are
    // gone by the time the removal is announced.
    QHash<Document::Pointer, QString> m_removingDocumentUuids;
    QSharedPointer<RecentlyReadService> m_recentlyReadService;
};
