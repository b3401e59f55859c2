#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <atomic>

#include "data/Document.h"
#include "data/NotificationTemplateMap.h"
#include "data/SyncedFilter.h"
#include "localData/Photo.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteStatus.h"

class DataStore;
class DeduplicationFilter;
class Folder;
class Notification;

// A top-level collection that owns documents: the personal library, a
// shared group, the external library or a catalog search. A document
// belongs to one group at most. The group observes its documents and passes
// every change down its filter tree; it also tracks all of its folders at
// any depth, and carries the group's data as the web service describes it.
class Group : public SyncedFilter
{
    Q_OBJECT

public:
    enum Permissions { ReadOnly = 0, ReadWrite = 1 };
    Q_ENUM(Permissions)
    enum Privacy { Private = 0, Public = 1 };
    Q_ENUM(Privacy)
    enum Role { Owner = 0, Admin = 1, Member = 2, Invited = 3, Follower = 4, NoRoleSet = 5 };
    Q_ENUM(Role)

    // name is the object name, not the group's name.
    Group(const QString &name, QObject *parent, DataStore *store, bool isFromZoteroApi);
    ~Group() override;

    bool accepts(const Document::Pointer &document) const override;
    const QSet<Document::Pointer> *acceptsOnlyFrom() const override { return &m_documents; }
    bool canAddChildFolder() const override;
    bool canAddDocuments() const override;
    int documentRemovalType() const override;
    void accept(const QList<Document::Pointer> &documents) override;
    // Marks the documents for deletion; they stay until it is carried out.
    void stopAccepting(const QList<Document::Pointer> &documents) override;
    // Every document held, those waiting for deletion included.
    int count() const override;

    void documentAddedToFolder(const Document::Pointer &document, Folder *folder) override;
    void onDocumentModified(const Document::Pointer &document, DocumentEnums::Field field,
                            const QVariant &value) override;
    void documentRemovalRequested(const Document::Pointer &document) override;
    void onDocumentRemoved(const Document::Pointer &document) override;

    virtual void setName(const QString &name);
    virtual bool canSyncFiles() const;

    QString uuid() const { return m_uuid; }
    void setUuid(const QString &uuid) { m_uuid = uuid; }
    QDateTime created() const { return m_created; }
    void setCreated(const QDateTime &created) { m_created = created; }
    QString owningProfileId() const { return m_owningProfileId; }
    void setOwningProfileId(const QString &id) { m_owningProfileId = id; }
    QUrl link() const { return m_link; }
    void setLink(const QUrl &link) { m_link = link; }
    Role role() const { return m_role; }
    void setRole(const Group::Role &role) { m_role = role; }
    QString name() const { return m_name; }
    QStringList tags() const { return m_tags; }
    void setTags(const QStringList &tags) { m_tags = tags; }
    QString description() const { return m_description; }
    void setDescription(const QString &description) { m_description = description; }
    Photo photo() const { return m_photo; }
    void setPhoto(const Photo &photo) { m_photo = photo; }
    QString webpage() const { return m_webpage; }
    void setWebpage(const QString &webpage) { m_webpage = webpage; }
    QStringList disciplines() const { return m_disciplines; }
    void setDisciplines(const QStringList &disciplines) { m_disciplines = disciplines; }
    bool isFrozen() const { return m_frozen; }
    void setFrozen(bool frozen) { m_frozen = frozen; }
    bool hasSpaceWarning() const { return m_spaceWarning; }
    void setSpaceWarning(bool spaceWarning) { m_spaceWarning = spaceWarning; }
    Notification *notification() const { return m_notification; }
    void setNotification(Notification *notification) { m_notification = notification; }
    QList<RemoteStatus> statuses() const { return m_statuses; }
    void setStatuses(const QList<RemoteStatus> &statuses) { m_statuses = statuses; }

    // -1 (not set) is ignored.
    void setRecentlyAddedDuration(int days);
    int recentlyAddedDuration() const { return m_recentlyAddedDuration; }
    void setPermissions(Permissions permissions);
    Permissions permissions() const { return m_permissions; }
    void setPrivacy(Privacy privacy);
    Privacy privacy() const { return m_privacy; }
    bool isPrivate() const { return m_privacy == Private; }
    void setIconName(const QString &iconName);
    QString iconName() const { return m_iconName; }

    bool isReadOnly() const;
    bool canSyncDocuments() const;
    QString shortName(int length) const;
    QSet<Document::Pointer> documents() const { return m_documents; }
    // Room for that many more documents, for a caller about to add them in
    // parts: the set grows once instead of at the parts that pass a power
    // of two, each regrowth relinking every entry it holds.
    void reserveDocuments(int more) { m_documents.reserve(m_documents.size() + more); }
    // In tracking order; a destroyed folder gives a null entry.
    QList<Folder *> allFolders() const;
    QList<Folder *> topLevelFolders() const;

    // The texts of the first status entry of that kind, else an empty template.
    NotificationTemplateMap::NotificationTemplate
    notificationTemplate(const RemoteEnums::RemoteStatus &status) const;

    // Made on first request, a child of the group.
    DeduplicationFilter *deduplicationFilter();
    void deleteDeduplicationFilter();

    // Each document leaves the group it belongs to.
    static void removeFromParentGroup(const QList<Document::Pointer> &documents);

public slots:
    // Documents whose group is this one already are loaded, not added.
    virtual void addDocuments(const QList<Document::Pointer> &documents);
    void addDocument(const Document::Pointer &document);
    void removeDocuments(const QList<Document::Pointer> &documents);
    void removeDocument(const Document::Pointer &document);
    void setDocuments(const QList<Document::Pointer> &documents);
    void setFolders(const QList<Folder *> &folders);
    // A detached folder tree is taken in whole, top first.
    void addFolders(const QList<Folder *> &folders);
    void addFolder(Folder *folder);
    // Also forgets every folder below.
    void removeFolders(const QList<Folder *> &folders);
    void removeFolder(Folder *folder);
    Corvanta::Uuid globalId() const override;
    void setRemoteUuid(const QString &remoteUuid);
    QString remoteUuid() const;
    bool hasValidRemoteUuid() const;

signals:
    void documentsLoaded(QList<Document::Pointer> documents);
    void foldersAdded(QList<Folder *> folders);
    void foldersRemoved(QList<Folder *> folders);
    void recentlyAddedDurationChanged();
    void permissionsChanged();
    void privacyChanged();
    void iconNameChanged();

private slots:
    void removeSenderFolder();
    void handleChildFilterAdded(Filter *filter);

private:
    bool tracksFolder(Folder *folder) const;
    // The folder addFolders tracks for one a document is in: the folder
    // itself inside a group's tree, else the top of its detached tree.
    static Folder *trackedFolderOf(Folder *folder);

    QSet<Document::Pointer> m_documents;
    QList<QPointer<Folder>> m_folders;
    QString m_uuid;
    QDateTime m_created;
    QString m_owningProfileId;
    QUrl m_link;
    Role m_role = NoRoleSet;
    Privacy m_privacy = Private;
    QString m_name;
    QStringList m_tags;
    QString m_description;
    Photo m_photo;
    QString m_webpage;
    QStringList m_disciplines;
    bool m_frozen = false;
    bool m_spaceWarning = false;
    Notification *m_notification = nullptr;
    NotificationTemplateMap m_notificationTemplates;
    QList<RemoteStatus> m_statuses;
    int m_recentlyAddedDuration = -1;
    QString m_iconName;
    // Read by records on other threads (Document::isReadOnly).
    std::atomic<Permissions> m_permissions {ReadWrite};
    DeduplicationFilter *m_deduplicationFilter = nullptr;
    QString m_remoteUuid;
};

