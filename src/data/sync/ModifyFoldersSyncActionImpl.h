#pragma once

#include <QList>
#include <QPointer>
#include <QSharedPointer>
#include <QString>

#include "data/sync/FoldersSyncAction.h"
#include "openapi/OApiFolder.h"
#include "remote/ApiError.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteFolder.h"
#include "shared/utils/Option.h"

class Folder;
class FoldersSyncProcessor;
class GroupsSyncProcessor;
class OApiRequestFolders;

// Sends the folders of one group created, changed or deleted locally, one
// at a time, parents before their children, and records each answer.
//
// A name the server refuses (409) without a local sibling of that name is
// sent under a temporary name; the folder keeps its own name locally all the
// while, and is marked changed as soon as the server holds the temporary
// name, so that its own name goes out again later in the run, or in the
// next sync after a failure, a restart or a crash.
class ModifyFoldersSyncActionImpl : public FoldersSyncAction
{
    Q_OBJECT

public:
    struct FolderName
    {
        QPointer<Folder> folder;
        // What the server gets while the folder waits for its own name.
        QString temporaryName;
        // The server holds the temporary name: the folder waits until
        // nothing else of the group is pending.
        bool sent = false;
    };

    ModifyFoldersSyncActionImpl(const QString &groupUuid, GroupsSyncProcessor *groupsProcessor,
                                FoldersSyncProcessor *foldersProcessor, SyncDriver *driver);
    ~ModifyFoldersSyncActionImpl() override;

    void start() override;

    // ".renaming <first 150 characters of name> <msecs>".
    static QString temporaryName(const QString &name, qint64 msecsSinceEpoch);
    // Whether serverName is a temporary name built from name.
    static bool isTemporaryNameOf(const QString &serverName, const QString &name);
    // The creation token in a folder's client data ("dorazer_creation",
    // decimal); 0 when it holds none.
    static quint64 creationTokenOf(const QVariantMap &clientData);
    static OApiFolder withCreationToken(OApiFolder record, quint64 token);

private slots:
    void folderCreated(const OApiFolder &folder);
    void folderUpdated(const OApiFolder &folder);
    void folderRemoved();
    void operationFailed(const ApiError &apiError);

private:
    void processNextFolder();
    Option<RemoteFolder> getNextFolder();
    OApiFolder remoteFolderToOApiFolder(const RemoteFolder &folder) const;
    void newRequest();
    // The pending rename entry of the folder, null when it has none.
    FolderName *deferredRename(Folder *folder);
    // The server holds the folder's temporary name now.
    void temporaryNameSent(Folder *folder, int localId);
    // Marks the folder in progress changed when it no longer is what was
    // sent for it.
    void markChangedSinceSent();

    QString m_groupUuid;
    GroupsSyncProcessor *m_groupsProcessor;
    FoldersSyncProcessor *m_foldersProcessor;
    QPointer<Folder> m_folder;
    QList<FolderName> m_deferredRenames;
    QList<QPointer<Folder>> m_conflictedFolders;
    QString m_folderUuid;
    QSharedPointer<OApiRequestFolders> m_request;
    RemoteEnums::RemoteStatusType m_status = RemoteEnums::ObjectUnchanged;
    // The change on its way, to tell whether the folder changed meanwhile.
    OApiFolder m_sent;
    // The local id of its parent then (0 at the top): a parent not on the
    // server yet has no uuid to tell it from the top level in the record.
    int m_sentParentId = 0;
    // The local id a creation went out for.
    int m_sentLocalId = 0;
};
