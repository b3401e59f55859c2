#pragma once

#include <QExplicitlySharedDataPointer>
#include <QHash>

#include "data/LocalDataStore.h"
#include "data/SyncTokenMapper.h"
#include "data/TwoWayHash.h"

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

private:
    void loadGroups();
    void loadDocumentsSyncStatus();

    TwoWayHash<int, QString> m_localToRemoteUuidMap;
    QExplicitlySharedDataPointer<SyncTokenMapper> m_syncTokenMapper;
    QHash<QString, Group *> m_remoteUuidToGroup;
    // The server uuids of the documents being removed: their local ids are
    // gone by the time the removal is announced.
    QHash<Document::Pointer, QString> m_removingDocumentUuids;
};
