#pragma once

#include <QIcon>
#include <QStringList>
#include <QUrl>

#include "data/Filter.h"

class DataStore;

// A filter whose contents and settings are kept in step with the web
// service: who may see it, which attached files sync, and what the service
// says about it. Folders, groups and My Publications are synced filters.
class SyncedFilter : public Filter
{
    Q_OBJECT

public:
    enum AccessType { PrivateAccess = 0, PublicAccess = 1, SubscribedAccess = 2 };
    Q_ENUM(AccessType)

    enum SyncPolicy {
        SyncAllFiles = 0,
        SyncFilesInSelectedCollections = 1,
        SyncNoFiles = 2,
        SyncPolicyNotSet = 3
    };
    Q_ENUM(SyncPolicy)

    SyncedFilter(const QString &name, QObject *parent, DataStore *store, bool isFromZoteroApi);

    // The filter itself, or for an entry that stands for its parent (the
    // All Documents entry) the parent; otherwise null.
    static SyncedFilter *syncedFilter(Filter *filter);
    static bool canSync(SyncPolicy policy);

    bool canAddChildFolder() const override;
    virtual bool separateUploadDownloadPolicy() const;

    void setAccessType(AccessType accessType);
    AccessType accessType() const;
    void setSyncPolicy(SyncPolicy policy);
    SyncPolicy syncPolicy() const;
    void setSyncDownloadFiles(bool download);
    bool syncDownloadFiles() const;
    void setPublicUrl(const QUrl &url);
    QUrl publicUrl() const;
    void setDescription(const QString &description);
    QString description() const;
    void setCreatorProfileUrl(const QUrl &url);
    QUrl creatorProfileUrl() const;
    void setCreatorName(const QString &name);
    void setCreatorName(const QStringList &parts);
    QString creatorName() const;
    // Copies what the server describes; emits syncDataChanged() once.
    void cloneSynchronizedData(SyncedFilter *other);

    static QIcon subscribedIcon();
    static QIcon publicIcon();
    static QIcon privateIcon();

    void setDataStore(DataStore *store);
    DataStore *dataStore() const { return m_dataStore; }
    // A folder syncs by its top-level folder's policy.
    SyncPolicy effectiveSyncPolicy() const;
    // True when this node or a synced ancestor downloads files.
    bool effectiveSyncDownloadFiles() const;

    // "nosync" (exactly) is SyncNoFiles; every other text SyncAllFiles.
    static SyncPolicy syncPolicyFromString(const QString &text);
    static QString stringFromSyncPolicy(SyncPolicy policy);
    // The policy older readers of the library database understand.
    static SyncPolicy getLegacySyncPolicy(const SyncedFilter *filter);
    // The personal sync settings as kept with the user's profile.
    static QString serialize(const QString &syncFiles, const QString &syncPublications);
    // Null when the text does not parse or has no such key.
    static QString parse(const QString &json, const QString &key);

    bool isFromZoteroApi() const;

signals:
    void syncDataChanged();

protected:
    // The store while on its own thread, whose transactions they are; null
    // elsewhere. Changes that write several rows hold one of its
    // transactions, so that a program stopped in between finds none alone.
    DataStore *transactionStore() const;

    DataStore *m_dataStore;

private:
    template<typename T>
    void assignSyncData(T &member, const T &value);

    AccessType m_accessType = PrivateAccess;
    QUrl m_publicUrl;
    QString m_description;
    QUrl m_creatorProfileUrl;
    QString m_creatorName;
    SyncPolicy m_syncPolicy = SyncPolicyNotSet;
    bool m_syncDownloadFiles = false;
    bool m_isFromZoteroApi;

    static QIcon m_subscribedIcon;
    static QIcon m_publicIcon;
    static QIcon m_privateIcon;
};
