#pragma once

#include <QPointer>

#include "ui/webViews/JSDataStore.h"

class Filter;
class MyPublicationsFilter;
class SyncedFilter;

// The root object of the service's settings page for the user's groups and
// folders: access types and attached-file sync of each folder and group, of
// My Library and of My Publications, read and written by key name.
class JSGroupSettings : public JSDataStore
{
    Q_OBJECT

public:
    explicit JSGroupSettings(QObject *parent = nullptr);

    void setMyPublicationsFilter(MyPublicationsFilter *filter);
    void setAllDocumentsFilter(Filter *filter);
    QString changeFolderCallback() const { return m_changeFolderCallback; }
    QString deleteCallback() const { return m_deleteCallback; }
    // Null when the store has no such folder or group.
    SyncedFilter *syncedFilterFromFolderId(const QString &serverUuid) const;
    SyncedFilter *syncedFilterFromGroupId(quint64 groupId) const;

public slots:
    void sync();
    void closeView() override;
    void setSettingsChanged(bool changed);
    void setFolderAccessType(const QString &serverUuid, const QString &accessTypeString);
    QString getFolderAccessType(const QString &serverUuid);
    void setFolderSyncPolicy(const QString &serverUuid, const QString &accessPolicyString);
    QString getFolderSyncPolicy(const QString &serverUuid);
    void setFolderSyncPolicyMyPublications(const QString &syncPolicy);
    QString getFolderSyncPolicyMyPublications();
    void setFolderSyncPolicyMyLibrary(const QString &syncPolicy);
    QString getFolderSyncPolicyMyLibrary();
    void setGroupDownloadAttachedFiles(qulonglong groupId, bool download);
    bool getGroupDownloadAttachedFiles(qulonglong groupId);
    void setGroupUploadAttachedFiles(qulonglong groupId, bool upload);
    bool getGroupUploadAttachedFiles(qulonglong groupId);
    void setChangeFolderCallback(const QString &callbackCode);
    void changeFolder();
    void setDeleteCallback(const QString &deleteCallback);
    void deleteCurrentLocalSharedGroup();
    bool myLibraryAttachedFilesLocallyModified();
    bool groupAttachmentFilesLocallyModified(qulonglong groupId);
    bool attachedFilesLocallyModified();

signals:
    void modified(bool changed);
    void changeFolderSignal();
    void deleteCurrentLocalSharedGroupSignal();

private:
    // Sets the policy named by the key (any letter case) and the download
    // switch that goes with it; unknown keys or targets change nothing.
    void setSyncPolicy(SyncedFilter *filter, const QString &key, const QString &target);

    QPointer<Filter> m_allDocumentsFilter;
    QPointer<Filter> m_myPublicationsFilter;
    QString m_changeFolderCallback;
    QString m_deleteCallback;
};
