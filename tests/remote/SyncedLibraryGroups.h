/*
 * Adapts a RemoteDataStore to the two lookup interfaces the sync steps take, one for groups and
 * one for documents. Both adapters hold a bare pointer to the store and ask it anew on each call,
 * so they must not outlive it.
 */
#pragma once

#include "data/Group.h"
#include "data/RemoteDataStore.h"
#include "data/sync/DocumentRemoteIdMapper.h"
#include "data/sync/GroupsSyncProcessor.h"

// The groups of a synced library file as the sync steps see them.
class SyncedLibraryGroups : public GroupsSyncProcessor
{
public:
    explicit SyncedLibraryGroups(RemoteDataStore *store)
        : m_store(store)
    { }
    void processListedRemoteGroups(const QList<RemoteGroup> &) override { }
    // No groups are listed, whatever the permission; steps under test have to find theirs through
    // the single lookups.
    QList<RemoteGroup> remoteGroups(QFlags<GroupsSyncProcessor::Permission>) const override
    {
        return {};
    }
    RemoteGroup remoteGroupFromGroup(Group *group) const override
    {
        RemoteGroup remote;
        remote.group = group;
        remote.localId = m_store->idFromGroup(group);
        // A null group is accepted here and gets a null uuid; the null pointer also goes to
        // idFromGroup() above.
        remote.remoteUuid = group ? group->remoteUuid() : QString();
        return remote;
    }
    RemoteGroup remoteGroupFromRemoteUuid(const QString &uuid) const override
    {
        // An unknown uuid gives a record around a null group, not an error.
        return remoteGroupFromGroup(groupFromRemoteUuid(uuid));
    }
    Group *groupFromRemoteUuid(const QString &uuid) const override
    {
        for (Group *group : m_store->groups()) {
            // A uuid match is not enough: a group whose store id is negative is passed over and
            // the search goes on, so a later group with the same uuid can still be found.
            if (group->remoteUuid() == uuid && m_store->idFromGroup(group) >= 0)
                return group;
        }
        return nullptr;
    }

private:
    RemoteDataStore *m_store;
};

// The synced store's document uuids, as the sync steps see them.
class SyncedLibraryDocumentUuids : public DocumentRemoteIdMapper
{
public:
    explicit SyncedLibraryDocumentUuids(RemoteDataStore *store)
        : m_store(store)
    { }
    QString remoteUuidFromDocument(Document::Pointer document) const override
    {
        return m_store->remoteUuidFromDocument(document);
    }
    Document::Pointer documentFromRemoteUuid(QString remoteUuid) const override
    {
        return m_store->documentFromRemoteUuid(remoteUuid);
    }
    bool isDocumentSynced(Document::Pointer document) const override
    {
        return m_store->isDocumentSynced(document);
    }

private:
    RemoteDataStore *m_store;
};
