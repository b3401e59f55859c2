/*
 * Supplies the surroundings a file sync step needs in a test: lookups between groups or documents
 * and their server uuids, a collector of reported errors, and a user profile. The lookups keep no
 * copies: groups are read from a CollectionsFixture and documents from a hash the test fills, so a
 * change shows in the next call. The profile is installed through a static override that lasts
 * until its scope object is destroyed.
 */
#pragma once

#include "common/ProfileServiceSubstitute.h"
#include "data/CollectionsFixture.h"
#include "data/sync/DocumentRemoteIdMapper.h"
#include "data/sync/GroupsSyncProcessor.h"
#include "data/sync/SyncError.h"
#include "data/sync/SyncErrorHandler.h"

// The groups of a real library store as the sync sees them: the personal
// library under the empty uuid, the shared group under "group-lab".
class FixtureGroups : public GroupsSyncProcessor
{
public:
    // Keeps a bare pointer without owning it, so the collections must outlive this object.
    explicit FixtureGroups(CollectionsFixture *collections)
        : m_collections(collections)
    { }

    void processListedRemoteGroups(const QList<RemoteGroup> &) override { }
    // The permission filter is ignored: both groups come back whatever is asked for.
    QList<RemoteGroup> remoteGroups(QFlags<GroupsSyncProcessor::Permission>) const override
    {
        return {remoteGroupFromGroup(m_collections->library),
                remoteGroupFromGroup(m_collections->shared.data())};
    }
    RemoteGroup remoteGroupFromGroup(Group *group) const override
    {
        RemoteGroup remote;
        remote.group = group;
        // The library's localId and type stay at the RemoteGroup defaults. A group that matches
        // neither branch comes back with just its pointer filled in.
        if (group == m_collections->library) {
            remote.remoteUuid = QString();
        } else if (group == m_collections->shared.data()) {
            remote.remoteUuid = QStringLiteral("group-lab");
            remote.localId = m_collections->store->idFromGroup(group);
            remote.type = RemoteEnums::SharedGroupType;
        }
        return remote;
    }
    RemoteGroup remoteGroupFromRemoteUuid(const QString &uuid) const override
    {
        // An unknown uuid still yields a record, built from a null group, so callers have to look
        // at its group member.
        return remoteGroupFromGroup(groupFromRemoteUuid(uuid));
    }
    Group *groupFromRemoteUuid(const QString &uuid) const override
    {
        if (uuid.isEmpty())
            return m_collections->library;
        return uuid == QLatin1String("group-lab") ? m_collections->shared.data() : nullptr;
    }

private:
    CollectionsFixture *m_collections;
};

// Server uuids of the test's documents, as the synced store keeps them.
class DocumentUuids : public DocumentRemoteIdMapper
{
public:
    QString remoteUuidFromDocument(Document::Pointer document) const override
    {
        return uuids.value(document);
    }
    Document::Pointer documentFromRemoteUuid(QString remoteUuid) const override
    {
        // A reverse search through the hash. It gives a null document for an unknown uuid, and an
        // arbitrary match if two documents share one, so tests should keep uuids unique.
        return uuids.key(remoteUuid);
    }
    bool isDocumentSynced(Document::Pointer document) const override
    {
        // Being in the hash is what counts: a document stored with an empty uuid is still synced.
        return uuids.contains(document);
    }

    QHash<Document::Pointer, QString> uuids;
};

// Writes down the errors a sync step reports.
class RecordingErrorHandler : public SyncErrorHandler
{
public:
    SyncNotification::Severity processError(const SyncError &error) override
    {
        fatalErrors.append(error);
        return SyncNotification::UserWarning;
    }
    SyncNotification::Severity
    processError(const QSharedPointer<SyncNotification> &notification) override
    {
        // Notifications pass through with their own severity and enter neither list.
        return notification->severity();
    }
    void reportNonFatalError(const SyncError &error) override { errors.append(error); }
    QList<SyncError> errors;
    QList<SyncError> fatalErrors;
};

// A signed-in user with the given library and My Publications policies, for
// the life of the object.
class SelfProfileScope
{
public:
    explicit SelfProfileScope(SyncedFilter::SyncPolicy library = SyncedFilter::SyncAllFiles,
                              SyncedFilter::SyncPolicy myPublications = SyncedFilter::SyncAllFiles)
    {
        auto *profiles = new ProfileServiceSubstitute;
        profiles->selfProfile = CorvantaWebProfile::create();
        profiles->selfProfile->setLibrarySyncPolicy(library);
        profiles->selfProfile->setMyPublicationsSyncPolicy(myPublications);
        // The profile is filled in before this point, so nobody can fetch it with policies still
        // unset.
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
    }
    // Clears the override instead of putting back an earlier one, so two scopes must not overlap.
    ~SelfProfileScope() { IProfileService::setOverwritten(IProfileService::Pointer()); }
    SelfProfileScope(const SelfProfileScope &) = delete;
    SelfProfileScope &operator=(const SelfProfileScope &) = delete;
};
