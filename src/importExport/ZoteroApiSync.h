#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSharedPointer>
#include <QString>
#include <QUrl>

#include <memory>

#include "data/Document.h"
#include "data/ZoteroApiSyncJob.h"
#include "data/sync/SyncNotification.h"
#include "importExport/ZoteroApiRequestPaginator.h"
#include "network/FilesDownloader.h"
#include "openapi/ZoteroApiCollectionList.h"
#include "openapi/ZoteroApiDeleted.h"
#include "openapi/ZoteroApiItemList.h"
#include "remote/ApiError.h"
#include "remote/ZoteroApiRequestCollections.h"
#include "remote/ZoteroApiRequestDeleteditems.h"
#include "remote/ZoteroApiRequestItems.h"

class Folder;
class Group;
class QNetworkAccessManager;
class RemoteDataStore;
class ZoteroApiMapper;

// Copies a user's Zotero web library, one way, into the external library
// group, reconciling it by Zotero key: linked documents and folders are
// updated in place and keep their identity, and files already attached are
// not fetched again. The first pass reads the whole listing and removes
// what the finished listing lacks at its end; a later one asks only for what
// changed since the library version the last pass stored and takes removals
// from the deleted listing. Notes changed, or notes and attachments deleted,
// make a pass read the whole listing again, as a document's note is made of
// all its item's notes.
class ZoteroApiSync : public QObject
{
    Q_OBJECT

public:
    // One attachment item of a pass.
    struct ZoteroAttachment
    {
        QString key;
        QString parentKey;
        QString md5;
        QUrl url;
        int version = 0;
        // The file's size as the listing names it; negative when it names none.
        qint64 size = -1;
    };

    static const char zoteroFilterName[];
    static const char noteSeparator[];

    ZoteroApiSync(Group *group, RemoteDataStore *store, QNetworkAccessManager *manager,
                  QObject *parent = nullptr);
    ~ZoteroApiSync() override;

    bool isSyncing() const { return m_running; }

signals:
    void error(QSharedPointer<SyncNotification> syncNotification);
    // Before success(): files that can never be had as the library names
    // them (refused, too large, missing); the pass stored its version all
    // the same, and the next one asks only for what changed.
    void warning(QSharedPointer<SyncNotification> syncNotification);
    void success();
    void synchronising(bool running, ZoteroApiSyncJob::Pointer job);

public slots:
    void syncIfEnabled();
    void sync();

private slots:
    void syncFinishedError();
    void syncFinishedSuccess();
    void processItems();
    void itemsFailed(const ApiError &apiError);
    void processCollections();
    void collectionsFailed(const ApiError &apiError);
    void processDeleted(const ZoteroApiDeleted &deleted);
    void deletedFailed(const ApiError &apiError);
    void fileDownloadFinished(const FilesDownloader::Result &result);
    void filesDownloadFinished();
    void cancel();

private:
    using ItemsPaginator = ZoteroApiRequestPaginator<ZoteroApiRequestItems, ZoteroApiItemList>;
    using CollectionsPaginator
            = ZoteroApiRequestPaginator<ZoteroApiRequestCollections, ZoteroApiCollectionList>;

    void startListing();
    // The version the listings of this pass start after: 0 for the whole.
    int listingSince() const;
    // Whether every deleted item is one of this group's documents: a pass
    // of changes then knows what each removal touches.
    bool onlyLinkedDocumentsDeleted(const ZoteroApiDeleted &deleted);
    void setCurrentSyncingStep(ZoteroApiSyncJob::Action step);
    Folder *zoteroLibraryFolder();
    // The document ids of the given Zotero item keys; keys without a
    // document are left out.
    QHash<QString, int> documentIdsOf(const QSet<QString> &keys);
    static QSet<QString> parentKeys(const QList<ZoteroAttachment> &attachments);
    // An item of the listing with its data, read out of it once.
    struct ListedItem
    {
        const ZoteroApiItem *item;
        ZoteroApiItemData data;
    };
    void processDocuments(const QVector<ListedItem> &items);
    void processNotes(const QVector<ListedItem> &notes);
    void processFilesToCopy(const QList<ZoteroAttachment> &attachments);
    // Whether a linked file may be attached: a regular file inside the
    // folder for linked attachments, and, for the home folder, outside its
    // hidden folders. Both paths are canonical.
    static bool isLinkableFile(const QString &canonicalPath, const QString &canonicalFolder,
                               bool outsideHiddenFolders);
    void processFilesToDownload(const QList<ZoteroAttachment> &attachments);
    QList<ZoteroAttachment> filesPendingToDownload(const QList<ZoteroAttachment> &attachments);
    void attachDownloadedFile(const FilesDownloader::Result &result);
    // A file that the next pass fetches again, and why it failed.
    void noteFailedDownload(const QString &shownUrl, const QString &cause);
    void endPassWithError(const QString &message);
    // What the pass could not have and will not have by asking again.
    QStringList lastingProblems() const;
    void stepFailed(const ApiError &apiError, const QString &message);
    void callFailed(const ApiError &apiError, const QString &resource, const QString &message);
    void removeWhatTheListingLacks(const ZoteroApiDeleted &deleted);
    // The MD5 digests of the document's attached files, read once a pass.
    QSet<QString> &attachedMd5s(const Document::Pointer &document);
    // A downloaded file gives its place in the list of downloads: files of
    // one document that arrive in another order are kept in that one.
    bool addFileToDocument(const Document::Pointer &document, const QUrl &localFile,
                           const QString &hash, int downloadOrder = -1);
    bool isApiHost(const QUrl &url) const;
    // The folder for linked attachments as the store keeps it with the
    // refusals it made (Settings::Zotero_LinkedFolderOfRefusals).
    static QString linkedFolderMark();
    // Notes the library version an answer of the listing was made at.
    void noteListingVersion(const ApiRequest::ReplyHeaders &headers);

    std::unique_ptr<ItemsPaginator> m_itemsPaginator;
    std::unique_ptr<CollectionsPaginator> m_collectionsPaginator;
    std::unique_ptr<ZoteroApiRequestDeleteditems> m_deletedRequest;
    Group *m_group;
    QPointer<RemoteDataStore> m_store;
    // A few files at a time; the API key goes only with a file of the API
    // host, and those are asked for first.
    std::unique_ptr<FilesDownloader> m_downloader;
    // Each download address's place in the list of this pass, and that of
    // the files attached from them.
    QHash<QUrl, int> m_downloadOrder;
    QHash<QUrl, int> m_downloadOrderOfFile;
    // The files of this pass that could not be had; fetched at the next.
    QStringList m_failedDownloads;
    // Why they failed, each cause once, in the order met.
    QStringList m_downloadFailureCauses;
    // The files of this pass refused for their address (not https).
    QStringList m_refusedDownloads;
    // The files of this pass that stalled, fetched at the next.
    QStringList m_limitedDownloads;
    // The download addresses that stalled (or came too slowly) when last
    // asked for: the next pass asks for them first, so that their
    // deadlines run beside the other files instead of after them.
    QSet<QUrl> m_stalledDownloads;
    // The files of this pass the listing names above the size limit: the
    // same at every pass.
    QStringList m_tooLargeDownloads;
    // The linked files of this pass that are not on this computer.
    QStringList m_missingLinkedFiles;
    // The linked files of this pass refused for where they lie.
    QStringList m_refusedLinkedFiles;
    QString m_userId;
    QString m_apiKey;
    QList<ZoteroAttachment> m_pendingDownloads;
    ZoteroApiMapper *m_mapper;
    bool m_running = false;
    QNetworkAccessManager *m_manager;
    ZoteroApiSyncJob::Pointer m_job;
    int m_latestVersion = 0;
    // The version the last finished pass stored.
    int m_sinceVersion = 0;
    // This pass asks only for what changed since m_sinceVersion.
    bool m_incremental = false;
    // The listing has started: the deleted listing then ends the pass.
    bool m_listing = false;
    // What the deleted listing of a pass of changes named.
    ZoteroApiDeleted m_deleted;
    // Counts the passes; answers carry the pass they belong to.
    int m_pass = 0;
    // What the listing of this pass holds, for removing the rest at its end.
    QSet<QString> m_listedCollectionKeys;
    QSet<QString> m_listedDocumentKeys;
    QHash<int, QSet<QString>> m_attachedMd5s;
    // The library versions the answers of this pass's listing were made at:
    // more than one means the library changed while it was read, so what
    // the listing lacks may only have moved between its pages.
    QSet<QString> m_listingVersions;
};

Q_DECLARE_METATYPE(ZoteroApiSync::ZoteroAttachment)
