/*
 * Keeps a library in memory and in its SQLite database in step. The constructor opens the
 * database, builds the mappers and loads folders, documents and their links, in slices when it
 * runs on the application's thread. Afterwards changes arrive as calls, observer call-backs or
 * signals, are turned into ids through the shared id maps and are written by the mappers. A
 * document or folder therefore has to be in its map before a link to it can be saved. Document
 * edits whose transaction fails can be kept and tried again, at the latest when the store closes.
 */
#include "data/LocalDataStore.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <vector>

#include "data/AnnotationMapper.h"
#include "data/AnnotationService.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentFolderMapper.h"
#include "data/ExternalLibraryGroup.h"
#include "data/FieldDescriptor.h"
#include "data/FilterId.h"
#include "data/Folder.h"
#include "data/GroupFolderMapper.h"
#include "data/ImportHistoryMapper.h"
#include "data/LibraryGroup.h"
#include "data/LoadSlicer.h"
#include "data/OnlineEventTracker.h"
#include "data/QueuedObserverHandOver.h"
#include "data/SharedGroup.h"
#include "data/SyncedEventLog.h"
#include "data/ZoteroApiMapper.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventMapper.h"
#include "localData/NotDuplicatesMapper.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "network/NetworkAccess.h"
#include "services/annotations/AnnotationsService.h"
#include "shared/eventloop/SignalMethodConnectionList.h"
#include "shared/eventloop/StatusMessage.h"
#include "shared/eventloop/RetryTimer.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlSavepoint.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/text/DateUtils.h"

namespace {

// How soon a change a failed commit kept is saved again, and the longest
// wait between tries while the disk stays full.
const int keptChangesFirstDelayMs = 2000;
const int keptChangesLastDelayMs = 60000;

// The folder links read from the library, found by document id: the rows
// sorted by document id (each document's in row order), each look-up
// starting where the last one ended, since documents come in id order.
class LinksByDocument
{
public:
    explicit LinksByDocument(const QList<DocumentFolderMapper::Link> &links)
    {
        m_rows.reserve(size_t(links.size()));
        for (const DocumentFolderMapper::Link &link : links)
            m_rows.push_back({link.documentId, link.folderId});
        const auto byDocument = [](const Row &a, const Row &b) {
            return a.documentId < b.documentId;
        };
        // Rows (3,7), (1,5), (3,8) of document and folder id become (1,5), (3,7), (3,8). A plain
        // sort could swap the two folders of document 3.
        if (!std::is_sorted(m_rows.begin(), m_rows.end(), byDocument))
            std::stable_sort(m_rows.begin(), m_rows.end(), byDocument);
    }

    // Calls f with each folder id linked to the document, in row order.
    template<class F>
    void forEachFolderOf(int documentId, F f)
    {
        // With rows for documents 1, 3, 3, a look-up of 1 leaves the start at row 1. A look-up of
        // 2 finds 3 there and 1 before it, so it needs no search and matches nothing; a look-up of
        // 3 then walks rows 1 and 2. Asking for 3 again starts at the end, sees a 3 before it and
        // falls back to the binary search.
        auto row = m_rows.begin() + std::ptrdiff_t(m_next);
        // Where the last look-up ended is where this one starts when the
        // rows before it are all of smaller ids and the row is not.
        const bool lowerBound = (row == m_rows.end() || row->documentId >= documentId)
                && (row == m_rows.begin() || (row - 1)->documentId < documentId);
        if (!lowerBound)
            row = std::lower_bound(m_rows.begin(), m_rows.end(), documentId,
                                   [](const Row &r, int id) { return r.documentId < id; });
        for (; row != m_rows.end() && row->documentId == documentId; ++row) {
            // A row is handed out once, so a repeated look-up calls f for none of them and
            // m_reached counts rows, not look-ups.
            if (!row->reached) {
                row->reached = true;
                ++m_reached;
                f(row->folderId);
            }
        }
        m_next = size_t(row - m_rows.begin());
    }

    // The rows no look-up reached: their document is not there.
    int unreachedCount() const { return int(m_rows.size() - m_reached); }

private:
    struct Row
    {
        int documentId;
        int folderId;
        bool reached = false;
    };
    std::vector<Row> m_rows;
    size_t m_next = 0;
    size_t m_reached = 0;
};

using ConnectionPair = QPair<const char *, const char *>;

const char *const LocalDataStorePublicationsSql
        = "SELECT DISTINCT(publication) AS PUBLICATION FROM documents WHERE PUBLICATION != ''";

// These connections are made by name at run time: a renamed slot or a changed signature still
// compiles but no longer connects. The slots for folders find their folder through sender(), so
// they do their work only when a signal calls them.
SignalMethodConnectionList folderConnections()
{
    SignalMethodConnectionList list;
    list << ConnectionPair(SIGNAL(renamed(QString)), SLOT(folderRenamed()))
         << ConnectionPair(SIGNAL(childAdded(Folder *)), SLOT(folderChildAdded(Folder *)))
         << ConnectionPair(SIGNAL(parentChanged(Folder *)), SLOT(folderParentChanged(Folder *)))
         << ConnectionPair(SIGNAL(documentsAdded(QList<Document::Pointer>)),
                           SLOT(handleDocumentsAddedToFolder(QList<Document::Pointer>)))
         << ConnectionPair(SIGNAL(documentsRemoved(QList<Document::Pointer>)),
                           SLOT(handleDocumentsRemovedFromFolder(QList<Document::Pointer>)))
         << ConnectionPair(SIGNAL(syncDataChanged()), SLOT(folderSyncDataChanged()));
    return list;
}

// Groups are wired to the same methods that are called directly. addDocuments and addFolders pass
// over what the store already knows, so a group may report a document or folder twice without a
// second row being made.
SignalMethodConnectionList groupConnections()
{
    SignalMethodConnectionList list;
    list << ConnectionPair(SIGNAL(documentsAdded(QList<Document::Pointer>)),
                           SLOT(addDocuments(QList<Document::Pointer>)))
         << ConnectionPair(SIGNAL(documentsRemoved(QList<Document::Pointer>)),
                           SLOT(removeDocuments(QList<Document::Pointer>)))
         << ConnectionPair(SIGNAL(foldersAdded(QList<Folder *>)), SLOT(addFolders(QList<Folder *>)))
         << ConnectionPair(SIGNAL(foldersRemoved(QList<Folder *>)),
                           SLOT(removeFolders(QList<Folder *>)));
    return list;
}

bool isZoteroApiDocument(const Document::Pointer &document)
{
    return document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
            == DocumentEnums::ZoteroApiImporter;
}

// A NULL in the database reads as 0 and gives the epoch, not an invalid time. Whoever must tell
// the two apart has to check for the row first.
QDateTime dateTimeFromStoredMSecs(const QVariant &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong());
}

// The counterpart of dateTimeFromStoredMSecs: one second after the epoch is stored as 1000.
qint64 storedMSecs(const QDateTime &time)
{
    return static_cast<qint64>(DateUtils::dateTimeToMSecsSinceEpoch(time));
}

} // namespace

LocalDataStore::LocalDataStore(const QString &path, const Account &account, QString key,
                               QObject *parent, const QSharedPointer<DatabaseLoader> &loader)
    : LocalDataStore(path, account, key, parent, loader, LoadEndsHere)
{ }

// With LoadGoesOn the slicer, the list of loaded document ids and the reads ahead outlive this
// constructor, so that the load can go on with them; endLoad must then be called by whoever asked
// for it. With LoadEndsHere the constructor calls it as its last step.
LocalDataStore::LocalDataStore(const QString &path, const Account &account, QString key,
                               QObject *parent, const QSharedPointer<DatabaseLoader> &loader,
                               LoadEnd end)
    : DataStore(parent)
    , m_account(account)
    , m_key(key)
    , m_handOver(new QueuedObserverHandOver(this, this))
{
    setThreadHandOver(m_handOver.data());
    qRegisterMetaType<Notification::Pointer>("Notification::Pointer");

    m_settingStore.reset(new DatabaseSettingStore(
            m_database, LocalDatabaseHandler::settingsTableName(), Settings::global()->store()));

    QSharedPointer<DatabaseLoader> usedLoader = loader;
    if (!usedLoader)
        usedLoader.reset(new DatabaseLoaderImpl(Notification::Pointer(), {}));
    // Handed over before open, because the loader does its work inside that call.
    if (auto *loaderImpl = qobject_cast<DatabaseLoaderImpl *>(usedLoader.data()))
        loaderImpl->setSettingStore(m_settingStore);

    // The result of this first try is what isOpen and openError report later, unless a cancelled
    // load replaces a NoError.
    m_openError = open(usedLoader.data(), path, key);
    if (m_openError.code != DatabaseLoader::OpenError::NoError)
        open(usedLoader.data(), path, SqliteDatabase::MEMORY_DATABASE_FILE_NAME);
    if (auto *loaderImpl = qobject_cast<DatabaseLoaderImpl *>(usedLoader.data()))
        m_databaseCreated = loaderImpl->actions() & DatabaseLoaderImpl::DatabaseCreated;

    m_settings.reset(new Settings(m_settingStore.data(), this));
    // A write lost at its commit reaches the user as a refused statement does.
    if (m_database)
        m_database->setErrorHandler(this);

    // The mappers are built from m_database, so they have to wait until open has settled which
    // connection that is.
    m_documentMapper.reset(new DocumentMapper(m_database, this));
    m_annotationMapper.reset(new AnnotationMapper(m_database, this));
    m_eventMapper.reset(new EventMapper(m_database, this));
    m_groupFolderMapper.reset(new GroupFolderMapper(m_database, this));
    m_documentFolderMapper.reset(new DocumentFolderMapper(m_database, this));
    m_pdfViewStateMapper.reset(new PdfViewStateMapperImpl(m_database, this));
    m_zoteroApiMapper.reset(new ZoteroApiMapper(m_database, this));

    // By here the settings must exist, since getOrCreateSessionId reads and writes through them,
    // and so must the event mapper, which the log uses by plain pointer.
    m_syncedEventLog.reset(new SyncedEventLog(m_eventMapper.data(), getOrCreateSessionId()));
    m_annotationService = new AnnotationService(m_annotationMapper.data(), this, this);
    m_onlineEventTracker.reset(new OnlineEventTracker(
            NetworkAccess::sharedNetworkAccess()->onlineStatus(), m_syncedEventLog.data()));

    m_notDuplicatesMapper.reset(new NotDuplicatesMapper(m_database, this));
    m_importHistory.reset(new ImportHistoryMapper(m_database, this));

    StatusMessage status(tr("Loading your library data..."));

    // The rest runs in slices, the loading notification showing progress.
    auto *loaderImpl = qobject_cast<DatabaseLoaderImpl *>(usedLoader.data());
    // Off the application's thread there is no slicer of this store. The static LoadSlicer calls
    // below then let the load run through in one piece, unless another slicer runs on that thread.
    if (QCoreApplication::instance() && thread() == QCoreApplication::instance()->thread())
        m_loadSlicer.reset(new LoadSlicer(loaderImpl ? loaderImpl->notification()
                                                     : Notification::Pointer()));

    auto *libraryGroup = new LibraryGroup(this, this);
    const QList<Folder *> folders = m_groupFolderMapper->fetchAllFolders(&m_folderIdMap, this);
    // Set before readDocuments, which decides by this flag whether to fill m_loadedDocumentIds.
    m_keepsLoadedDocumentIds = end == LoadGoesOn;
    // Lets the link rows be read while fetchAllDocuments is still busy on this thread.
    // readDocuments collects them, or reads them itself when this gives nothing or the rows may be
    // out of date.
    m_folderLinksAhead = m_documentFolderMapper->documentFoldersNotRemovedAhead();
    if (end == LoadGoesOn)
        m_syncInfoAhead = m_documentMapper->fetchSyncInfoAhead();
    readDocuments(AllDocuments, {});
    // Only now: restoring the links above must not write them back.
    for (Folder *folder : folders)
        connectFolder(folder);

    // The groups sit under fixed ids, 0 for the personal library and -1 for the external one:
    // groupFromId(-1) returns the external library group.
    m_groups.insert(0, libraryGroup);
    auto *externalLibraryGroup = new ExternalLibraryGroup(this, this);
    m_groups.insert(-1, externalLibraryGroup);

    // Direct, so that the service has dealt with a removal by the time the emit in removeDocuments
    // returns.
    connect(this, &LocalDataStore::documentRemoved, AnnotationsService::instance().data(),
            &AnnotationsService::onDocumentRemoved, Qt::DirectConnection);

    // Gives the event loop its round if the current slice has used up its 20 ms, so that reading
    // the annotations does not add to it.
    LoadSlicer::checkpoint();
    m_annotationService->loadAll();

    // The groups are connected after the load, so nothing they signal while it runs comes back to
    // addDocuments or addFolders as new.
    connectGroup(libraryGroup);
    connectGroup(externalLibraryGroup);
    if (end == LoadEndsHere)
        endLoad();
}

// Switches the store over once, on the first call that finds the slicer cancelled. m_loadCancelled
// keeps the answer true afterwards, even when endLoad has dropped the slicer that knew of it.
bool LocalDataStore::stopIfLoadCancelled()
{
    if (m_loadCancelled)
        return true;
    if (!m_loadSlicer || !m_loadSlicer->isCancelled())
        return false;
    m_loadCancelled = true;
    LOG << "The library load was cancelled";
    // A failure of the open itself is the earlier cause and stays; otherwise isOpen turns false
    // here although the database did open.
    if (m_openError.code == DatabaseLoader::OpenError::NoError)
        m_openError = {DatabaseLoader::OpenError::LoadCancelledError,
                       tr("The program quit before the library was loaded")};
    // The store holds part of the library: whatever it would write from
    // now on (recounts, marks, clean-ups) could only be wrong.
    if (m_database) {
        // query_only makes SQLite refuse changes on this connection. The destructor's file
        // clean-up and saveKeptChanges look at m_loadCancelled and do not even try.
        SqliteQuery readOnly(m_database);
        if (!readOnly.exec(QStringLiteral("PRAGMA query_only = ON")))
            LOG << "Cannot stop writes to the part-loaded library";
    }
    return true;
}

void LocalDataStore::endLoad()
{
    // Asked while the slicer still exists; after the reset below a cancellation in the last stage
    // would go unnoticed.
    stopIfLoadCancelled();
    // Given back, not only emptied.
    std::vector<std::pair<int, Document *>>().swap(m_loadedDocumentIds);
    m_keepsLoadedDocumentIds = false;
    m_syncInfoAhead.reset();
    m_folderLinksAhead.reset();
    // Destroying the slicer also gives the loading notification its former text and busy state
    // back.
    m_loadSlicer.reset();
}

LocalDataStore::~LocalDataStore()
{
    // A synced store saved them through its own path already, if it could.
    saveKeptChangesAtClose();
    // After a cancelled load the connection no longer takes writes, so the clean-up is left for
    // another session.
    if (!m_loadCancelled)
        removeUnusedFiles();

    // What uses the connection goes before the connection is unloaded, and users go before what
    // they use: the event log before the event mapper it holds by plain pointer, the settings
    // before their store.
    m_syncedEventLog.reset();
    m_annotationMapper.reset();
    m_eventMapper.reset();
    m_pdfViewStateMapper.reset();
    m_notDuplicatesMapper.reset();
    m_documentMapper.reset();
    m_settings.reset();

    // settingStore() hands out shared pointers, so the store object may live on after this one.
    // Taking the database away keeps it from using a connection that is about to be unloaded.
    m_settingStore->setDatabase(SqliteDatabase::Pointer());
    m_settingStore.reset();

    m_importHistory.reset();
    m_documentFolderMapper.reset();

    if (m_database) {
        // Other holders of the connection outlive the store.
        m_database->setErrorHandler(nullptr);
        // Ends a transaction the connection may still hold open on its own account, before the
        // database is unloaded.
        m_database->commitAutoTransaction();
        LocalDatabaseHandler::unloadDatabase(m_database);
        m_database.reset();
    }

    // Leaves every document at once (one by one is quadratic in a large
    // library). Handed-over call-backs still queued must not run into a
    // half-destroyed store; the annotation service (a child) goes with the
    // QObject part.
    unobserveAll();
}

// Waits for the loader in an event loop of its own, so the call blocks its caller while events are
// still handled. When load answers false nothing is waited for, and the database and error are
// collected all the same.
DatabaseLoader::OpenError LocalDataStore::open(DatabaseLoader *loader, const QString &path,
                                               const QString &key)
{
    QEventLoop loop;
    // Queued, so that a loader which finishes inside load still ends the loop: the quit stays in
    // the event queue until exec runs. A direct quit would come before exec and be lost, and exec
    // would go on waiting.
    connect(loader, &DatabaseLoader::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    if (loader->load(path, m_account, key))
        loop.exec();
    m_database = loader->takeDatabase();
    const DatabaseLoader::OpenError error = loader->error();
    // The setting store gets a connection only when the load reported no error.
    if (error.code == DatabaseLoader::OpenError::NoError)
        m_settingStore->setDatabase(m_database);
    return error;
}

// The id is made on first use and then stays with the database, so later sessions of the same
// library find it again. An empty stored value counts as none.
QString LocalDataStore::getOrCreateSessionId()
{
    const QString stored = readSetting(Settings::DatabaseSessionId).toString();
    if (!stored.isEmpty())
        return stored;
    const QString sessionId
            = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithCurlyBrackets);
    writeSetting(Settings::DatabaseSessionId, sessionId);
    return sessionId;
}

// Reads the whole library whatever mode and ids are passed. The folders have to be in
// m_folderIdMap already, as the links are resolved through it.
QList<Document::Pointer> LocalDataStore::readDocuments(DocumentSelectMode, const QList<int> &)
{
    const QList<Document::Pointer> documents = m_documentMapper->fetchAllDocuments();
    LoadSlicer::startStage(QCoreApplication::translate("LoadSlicer", "%L1 folder links read"));
    LinksByDocument links([this] {
        QList<DocumentFolderMapper::Link> rows;
        // take answers false when the early read failed or stopped, or when the connection has
        // changed rows since; the links are then read on the store's own connection.
        if (!m_folderLinksAhead || !m_folderLinksAhead->take(&rows))
            rows = m_documentFolderMapper->documentFoldersNotRemoved();
        m_folderLinksAhead.reset();
        return rows;
    }());
    m_documentIdMap.reserve(m_documentIdMap.size() + documents.size());
    m_documentUuidMap.reserve(m_documentUuidMap.size() + documents.size());
    if (m_keepsLoadedDocumentIds)
        m_loadedDocumentIds.reserve(m_loadedDocumentIds.size() + size_t(documents.size()));
    // Each folder with the documents it takes in.
    QList<QPair<Folder *, QList<Document::Pointer>>> filed;
    // The place of each folder in filed. If document 1 links to folder 5 and document 2 to folders
    // 5 and 7, filed holds folder 5 with both documents and then folder 7 with document 2, at
    // places 0 and 1.
    QHash<Folder *, int> filedAt;
    LoadSlicer::startStage(QCoreApplication::translate("LoadSlicer", "%L1 documents filed"));
    // One pass, each record visited once: a library does not fit in the
    // caches, and each pass of its own over the records costs as much as
    // the work it does.
    for (int at = 0; at < documents.size(); ++at) {
        const Document::Pointer &document = documents.at(at);
        // Tested before the document is entered anywhere, so after a cancelled load the maps hold
        // complete entries for the documents before this one.
        if (!LoadSlicer::pass())
            break;
        // The records come in the order of a hash of their ids, not of
        // their addresses: each would be waited for in turn.
        Document::prefetchAhead(documents, at);
        const int id = int(document->id());
        // Has to come before connectDocument, which reads the id for the uuid map from here.
        m_documentIdMap.insert(document, id);
        if (m_keepsLoadedDocumentIds)
            m_loadedDocumentIds.emplace_back(id, document.data());
        // Filed before the store observes the record: nothing else holds it
        // yet, so no observer misses a call (the store does nothing on one),
        // and the folder links cost no round of notifications.
        links.forEachFolderOf(id, [&](int folderId) {
            Folder *folder = m_folderIdMap.key(folderId);
            // The row still counts as reached, so a link with a missing folder is not reported a
            // second time as one with a missing document.
            if (!folder) {
                LOG << "ASSERT: (folder)";
                return;
            }
            // When the document does not take the folder, it is left out of the folder's list as
            // well, so both sides stay in agreement.
            if (!document->addToFolderQuietly(folder))
                return;
            auto at = filedAt.find(folder);
            if (at == filedAt.end()) {
                at = filedAt.insert(folder, filed.size());
                filed.append(qMakePair(folder, QList<Document::Pointer>()));
            }
            filed[at.value()].second.append(document);
        });
        // Files the uuid too.
        connectDocument(document);
    }
    // Leaves before the unreached links are counted: after a cancelled pass they are unreached
    // merely because their documents were not visited.
    if (stopIfLoadCancelled())
        return documents;
    for (int i = links.unreachedCount(); i > 0; --i)
        LOG << "ASSERT: (document)";
    {
        // A public folder clears the web-index mark of the documents it takes
        // in, which the store, observing them now, writes: one transaction
        // for all of them.
        const Transaction transaction(this);
        // Noted before the folders take their documents in, since the mark may be gone afterwards.
        // A document in two public folders is listed twice here; the contains check further down
        // lets it into m_webIndexMarksClearedOnLoad once.
        QList<Document::Pointer> marked;
        for (const auto &folderDocuments : qAsConst(filed)) {
            if (folderDocuments.first->accessType() != SyncedFilter::PublicAccess)
                continue;
            for (const Document::Pointer &document : folderDocuments.second) {
                if (document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField))
                    marked.append(document);
            }
        }
        for (const auto &folderDocuments : qAsConst(filed)) {
            folderDocuments.first->addLoadedDocuments(folderDocuments.second);
            LoadSlicer::checkpoint();
        }
        for (const Document::Pointer &document : qAsConst(marked)) {
            if (!document->fieldValue<bool>(DocumentEnums::HideFromCorvantaWebIndexField)
                && !m_webIndexMarksClearedOnLoad.contains(document))
                m_webIndexMarksClearedOnLoad.append(document);
        }
    }
    return documents;
}

// Expects the document in m_documentIdMap, because the uuid is filed under the id found there.
void LocalDataStore::connectDocument(Document::Pointer document)
{
    document->addObserver(this);
    m_documentUuidMap.insert(document->fieldValue<QString>(DocumentEnums::UuidField),
                             m_documentIdMap.value(document));
}

// Finds the entry by the uuid the document holds now, and leaves m_documentIdMap to the caller.
void LocalDataStore::disconnectDocument(Document::Pointer document)
{
    document->removeObserver(this);
    m_documentUuidMap.remove(document->fieldValue<QString>(DocumentEnums::UuidField));
}

// Look-ups

QList<Group *> LocalDataStore::groups() const
{
    return m_groups.values();
}

Folder *LocalDataStore::folderFromId(int id) const
{
    // The map runs from folder to id, so an id is looked up from its value side.
    return m_folderIdMap.key(id);
}

Group *LocalDataStore::groupFromId(int id) const
{
    return m_groups.value(id);
}

int LocalDataStore::idFromFolder(Folder *folder) const
{
    return folder ? m_folderIdMap.value(folder) : 0;
}

int LocalDataStore::idFromGroup(Group *group) const
{
    return group ? m_groups.key(group) : 0;
}

Filter *LocalDataStore::filterFromId(const FilterId &id) const
{
    switch (id.type()) {
    case FilterId::Group:
        return groupFromId(id.number());
    case FilterId::Folder:
        return folderFromId(id.number());
    // Other kinds of id do not name an object this store keeps.
    default:
        return nullptr;
    }
}

QList<Folder *> LocalDataStore::allFolders() const
{
    return m_folderIdMap.keys();
}

Document::Pointer LocalDataStore::documentFromId(int id) const
{
    return m_documentIdMap.key(id);
}

int LocalDataStore::idFromDocument(const Document::Pointer &document) const
{
    return document ? m_documentIdMap.value(document) : 0;
}

// Ids without a loaded document are dropped, so positions need not match: for ids 4 and 9 with 9
// unknown, the result is the one document of 4.
QList<Document::Pointer> LocalDataStore::documentsFromIdList(const QList<int> &ids) const
{
    QList<Document::Pointer> documents;
    for (int id : ids) {
        const Document::Pointer document = documentFromId(id);
        if (document)
            documents.append(document);
    }
    return documents;
}

// Goes from uuid to id and from id to document, so both maps have to agree.
// saveDocumentModifications moves the uuid entry when a document gets a new uuid.
Document::Pointer LocalDataStore::documentFromUuid(const QString &uuid)
{
    const auto it = m_documentUuidMap.constFind(uuid);
    return it == m_documentUuidMap.constEnd() ? Document::Pointer() : documentFromId(it.value());
}

// The flags are not used. The ids come from the database and the uuids from memory, so a row
// without a loaded document is left out.
QStringList LocalDataStore::documentsModifiedSince(const QDateTime &time, QueryFlags)
{
    QStringList uuids;
    for (int id : m_documentMapper->documentsModifiedSince(time)) {
        const Document::Pointer document = documentFromId(id);
        if (document)
            uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    }
    return uuids;
}

QSet<QString> LocalDataStore::listAllPublications()
{
    QSet<QString> publications;
    SqlQuery query(m_database, nullptr);
    // A failed query gives the same empty set as a library without publications; no error handler
    // is passed, so the query itself reports nothing through this store.
    if (!query.prepare(QString::fromLatin1(LocalDataStorePublicationsSql)) || !query.exec())
        return publications;
    while (query.next())
        publications.insert(query.value(0).toString());
    return publications;
}

QList<RemoteGroup> LocalDataStore::fetchAllGroups()
{
    return m_groupFolderMapper->fetchAllGroups(this);
}

QVector<DocumentMapper::SyncData> LocalDataStore::fetchSyncInfo()
{
    return m_documentMapper->fetchSyncInfo();
}

QList<Folder *> LocalDataStore::readFolders()
{
    return m_groupFolderMapper->fetchAllFolders(&m_folderIdMap, this);
}

Account LocalDataStore::account() const
{
    return m_account;
}

QString LocalDataStore::key() const
{
    return m_key;
}

bool LocalDataStore::isOpen() const
{
    return m_openError.code == DatabaseLoader::OpenError::NoError;
}

DatabaseLoader::OpenError LocalDataStore::openError() const
{
    return m_openError;
}

EventLog *LocalDataStore::eventLog()
{
    return m_syncedEventLog.data();
}

SyncedEventLog *LocalDataStore::syncedEventLog()
{
    return m_syncedEventLog.data();
}

ZoteroApiMapper *LocalDataStore::zoteroItemApiMapper() const
{
    return m_zoteroApiMapper.data();
}

AnnotationService *LocalDataStore::annotationService() const
{
    return m_annotationService;
}

PdfViewStateMapper *LocalDataStore::pdfViewStateMapper() const
{
    return m_pdfViewStateMapper.data();
}

Settings *LocalDataStore::settings() const
{
    return m_settings.data();
}

QSharedPointer<DatabaseSettingStore> LocalDataStore::settingStore()
{
    return m_settingStore;
}

// Database access

void LocalDataStore::startTransaction()
{
    m_database->startTransaction();
}

void LocalDataStore::endTransaction()
{
    m_database->endTransaction();
}

void LocalDataStore::whenTransactionEnds(std::function<void(bool committed)> callback)
{
    // Without a database there is no transaction to wait for, and the base class decides what
    // becomes of the callback.
    if (m_database)
        m_database->whenTransactionEnds(std::move(callback));
    else
        DataStore::whenTransactionEnds(std::move(callback));
}

void LocalDataStore::commitAutoTransaction()
{
    m_database->commitAutoTransaction();
}

QVariant LocalDataStore::readSetting(Settings::Key key)
{
    return m_settings->value(key);
}

void LocalDataStore::writeSetting(Settings::Key key, const QVariant &value)
{
    // Meant to outlast the session but not written through at once; syncSettings has the setting
    // store do that without waiting.
    m_settings->setValue(key, value, Settings::PersistentStorage, Settings::SyncLater);
}

void LocalDataStore::syncSettings()
{
    m_settingStore->syncNow();
}

// Documents

void LocalDataStore::addDocuments(const QList<Document::Pointer> &documents)
{
    // The rows of the whole list go into one transaction, which is still open when
    // documentsChanged is emitted at the end.
    SqlTransaction transaction(m_database);
    // As a set, a document listed twice is handled once; in return the saving order is not that of
    // the list.
    const QSet<Document::Pointer> unique(documents.cbegin(), documents.cend());
    for (const Document::Pointer &document : unique) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        if (m_documentIdMap.containsKey(document))
            continue;
        const QList<Folder *> folders = document->folders();
        // Folders come first, since a link row needs the folder's id. addFolder passes over those
        // that already have one.
        for (Folder *folder : folders) {
            if (folder)
                addFolder(folder);
        }

        const int documentId = int(m_documentMapper->saveNewDocument(document));
        document->setId(documentId);
        // Both maps are filled before the files are saved, because saveDocumentFiles looks the
        // document up again by this id.
        m_documentIdMap.insert(document, documentId);
        m_documentUuidMap.insert(document->fieldValue<QString>(DocumentEnums::UuidField),
                                 documentId);

        // Tells the mapper that the links of a document from the Zotero API importer count as
        // unchanged, while those of other documents do not.
        const bool unchanged = isZoteroApiDocument(document);
        for (Folder *folder : folders) {
            if (!folder) {
                LOG << "ASSERT: (folder)";
                continue;
            }
            if (!m_folderIdMap.containsKey(folder))
                continue;
            m_documentFolderMapper->linkDocumentAndFolder(documentId, m_folderIdMap.value(folder),
                                                          unchanged);
        }

        const QList<DocumentFile> files = document->files();
        if (!files.isEmpty()) {
            saveDocumentFiles(document, documentId);
            emit changedDocumentFiles(document, document->files());
        }
        // Observed last, so that onDocumentModified hears of later edits and not of the steps that
        // saved the new document.
        document->addObserver(this);
    }
    // Names the list as it was passed, with documents that were known already.
    emit documentsChanged(documents);
}

void LocalDataStore::addDocument(Document::Pointer document)
{
    if (!document)
        return;
    // The class name in the call bypasses virtual dispatch: this class's addDocuments runs even if
    // a deriving store has its own.
    if (m_documentIdMap.value(document) == 0)
        LocalDataStore::addDocuments({document});
}

void LocalDataStore::removeDocument(Document::Pointer document)
{
    removeDocuments({document});
}

// Does nothing in this class. removeDocuments calls it inside its transaction, while the documents
// still have their ids and map entries.
void LocalDataStore::documentsAboutToBeRemoved(const QList<Document::Pointer> &) { }

void LocalDataStore::removeDocuments(const QList<Document::Pointer> &documents)
{
    SqlTransaction transaction(m_database);
    documentsAboutToBeRemoved(documents);

    // Collected up front, because the loop further down sets the id of each document to 0.
    QList<int> ids;
    for (const Document::Pointer &document : documents)
        ids.append(int(document->id()));
    removeAnnotationLinksTo(ids);
    for (int id : qAsConst(ids))
        m_documentMapper->removeDocument(id);

    for (const Document::Pointer &document : documents) {
        // The store stops observing before the id is wiped, so it does not react to what happens
        // to the document from here on.
        disconnectDocument(document);
        document->setId(0);
        m_documentIdMap.removeKey(document);
        // A load still under way finds the rest of its documents by this
        // list, which holds no reference: a removed one leaves it too.
        if (m_keepsLoadedDocumentIds) {
            // Removing b from (4,a), (5,b), (6,c) leaves (4,a), (6,c). remove_if moves the entries
            // to keep to the front and erase cuts off the rest.
            m_loadedDocumentIds.erase(
                    std::remove_if(m_loadedDocumentIds.begin(), m_loadedDocumentIds.end(),
                                   [&document](const std::pair<int, Document *> &loaded) {
                                       return loaded.second == document.data();
                                   }),
                    m_loadedDocumentIds.end());
        }
    }

    // The signals go out when the whole list has left the maps, so a slot that asks the store for
    // one of these documents no longer finds it.
    emit documentsRemoved(documents);
    for (const Document::Pointer &document : documents) {
        emit documentRemoved(document);
        document->notifyRemoved();
    }

    // The search for files nobody uses waits two seconds, so it is not part of this call. Bound to
    // this object, it is dropped if the store is destroyed first; the destructor runs the clean-up
    // itself.
    QTimer::singleShot(2000, this, &LocalDataStore::removeUnusedFiles);
}

void LocalDataStore::removeAnnotationLinksTo(const QList<int> &documentIds)
{
    for (int id : documentIds)
        m_annotationService->documentRemoved(id);
}

// Takes one changed field of an observed document. Outside a batch the value is written at once;
// inside one it is put on the list that endModificationBatch saves.
void LocalDataStore::onDocumentModified(const Document::Pointer &document,
                                        DocumentEnums::Field field, const QVariant &value)
{
    const int id = m_documentIdMap.value(document);
    if (m_inModificationBatch) {
        m_pendingChanges.append({id, value, field});
        // What a deriving store writes with it now (a synced store's base
        // value) goes with the transaction open around the change.
        keepIfNotSaved({{document, {int(field)}}});
    } else {
        // Stays open over both calls below: keepIfNotSaved hooks onto the end of the transaction
        // that carries the write, so it has to be called before that transaction ends.
        const Transaction transaction(onOwnThread(this));
        saveDocumentModifications(field, {qMakePair(id, value)});
        keepIfNotSaved({{document, {int(field)}}});
    }
    // A new modification time is saved without a signal. For other fields the signal goes out now,
    // even if the value still waits in a batch.
    if (field != DocumentEnums::ModifiedField)
        emit documentsChanged({document});
}

// A flag and not a counter, so batches do not nest: the first endModificationBatch ends them,
// however often this was called.
void LocalDataStore::startModificationBatch()
{
    m_inModificationBatch = true;
}

void LocalDataStore::endModificationBatch()
{
    // Cleared before saving, so that a change made meanwhile is written directly and does not land
    // in the list that is emptied two steps later.
    m_inModificationBatch = false;
    savePendingModifications();
    m_pendingChanges.resize(0);
}

bool LocalDataStore::changesByFieldLessThan(const PendingChange &a, const PendingChange &b)
{
    return a.field < b.field;
}

void LocalDataStore::savePendingModifications()
{
    SqlTransaction transaction(m_database);
    // The sorting is done on a copy; the list itself is emptied by endModificationBatch.
    QVector<PendingChange> changes = m_pendingChanges;
    // Stable: a field changed twice keeps its last value last.
    std::stable_sort(changes.begin(), changes.end(), changesByFieldLessThan);

    // Collects a run of changes to one field for a single call. Title A for document 1, year 2001
    // for document 2 and title B for document 1 make two calls, one with both titles and one with
    // the year; title B follows title A and is what remains.
    QVector<QPair<int, QVariant>> group;
    DocumentEnums::Field groupField = DocumentEnums::NullField;
    for (const PendingChange &change : qAsConst(changes)) {
        if (groupField != DocumentEnums::NullField && change.field != groupField) {
            if (!group.isEmpty())
                saveDocumentModifications(groupField, group);
            group.clear();
        }
        group.append(qMakePair(change.documentId, change.value));
        groupField = change.field;
    }
    // The last run has no change of field after it to trigger its saving.
    if (!group.isEmpty())
        saveDocumentModifications(groupField, group);
    // Notes which fields of which documents were written, without the values: a later retry asks
    // the document for the value it holds then.
    QHash<Document::Pointer, QSet<int>> saved;
    for (const PendingChange &change : qAsConst(changes)) {
        const Document::Pointer document = documentFromId(change.documentId);
        if (document)
            saved[document].insert(int(change.field));
    }
    keepIfNotSaved(saved);
}

// Arranges for changes to be remembered if the transaction around them does not commit. It has to
// be called while that transaction is open, and does nothing off the store's own thread or where
// keepsFailedChanges says no.
void LocalDataStore::keepIfNotSaved(const QHash<Document::Pointer, QSet<int>> &changes)
{
    if (!m_database || changes.isEmpty() || !onOwnThread(this) || !keepsFailedChanges())
        return;
    // The outermost transaction may end after the store is gone, so the callback holds a pointer
    // that turns null by itself.
    const QPointer<LocalDataStore> self(this);
    m_database->whenTransactionEnds([self, changes](bool committed) {
        if (committed || !self)
            return;
        // The fields are united per document: one that failed twice is kept once. The hash holds
        // the documents by shared pointer, so they stay alive until they are saved.
        for (auto it = changes.cbegin(); it != changes.cend(); ++it)
            self->m_keptChanges[it.key()].unite(it.value());
        LOG << "Kept the changes of" << changes.size()
            << "documents to save again: the library could not save them";
        // Made at the first failure and used again for later ones, so there is one timer for
        // whatever is kept.
        if (!self->m_keptChangesRetry)
            self->m_keptChangesRetry = new RetryTimer(
                    keptChangesFirstDelayMs, keptChangesLastDelayMs,
                    [store = self.data()] { store->saveKeptChanges(); }, self);
        self->m_keptChangesRetry->schedule();
    });
}

void LocalDataStore::saveKeptChangesAtClose()
{
    // Set before the last try, so that handleError writes a failure to the log and emits no signal
    // from a store that is closing.
    m_closing = true;
    saveKeptChanges();
    if (!m_keptChanges.isEmpty())
        LOG << "The changes of" << m_keptChanges.size()
            << "documents could not be saved before the library closed";
}

void LocalDataStore::saveKeptChanges()
{
    if (m_keptChanges.isEmpty() || m_loadCancelled)
        return;
    // Written as the edit was, through the store's own path (a synced
    // store marks them to send); one that fails again is kept again.
    const QHash<Document::Pointer, QSet<int>> kept = std::exchange(m_keptChanges, {});
    {
        // This block ends the transaction before the outcome is judged. If the commit fails, the
        // callback set by keepIfNotSaved puts the fields back into m_keptChanges, which was
        // emptied above, and the check after the block finds them there.
        const Transaction transaction(onOwnThread(this));
        for (auto it = kept.cbegin(); it != kept.cend(); ++it) {
            // The document may have been removed from the library since its change failed.
            if (!m_documentIdMap.containsKey(it.key()))
                continue;
            for (const int field : it.value()) {
                const auto documentField = DocumentEnums::Field(field);
                // Passes the value the document holds now and not the one of the failed edit, so a
                // later edit is not overwritten by an older value.
                onDocumentModified(it.key(), documentField,
                                   it.key()->fieldValue<QVariant>(documentField));
            }
        }
    }
    if (m_keptChanges.isEmpty())
        LOG << "Saved the kept changes of" << kept.size() << "documents";
    // The timer learns the outcome also when the try came from elsewhere, such as the close.
    if (m_keptChangesRetry)
        m_keptChangesRetry->tried(m_keptChanges.isEmpty());
}

// Writes one field for several documents. Files go to tables of their own and a new uuid also
// moves its map entry; what remains goes to the document mapper in a single call.
void LocalDataStore::saveDocumentModifications(DocumentEnums::Field field,
                                               const QVector<QPair<int, QVariant>> &values)
{
    for (const QPair<int, QVariant> &pair : values) {
        if (field == DocumentEnums::FilesField) {
            const Document::Pointer document = documentFromId(pair.first);
            if (!document) {
                LOG << "ASSERT: (document)";
                continue;
            }
            saveDocumentFiles(document, pair.first);
            emit changedDocumentFiles(document, document->files());
        } else if (field == DocumentEnums::UuidField) {
            // The value in hand is the new uuid and the old one is not passed along, so the old
            // entry is found by its document id. Left in place, it would still lead to this
            // document.
            for (auto it = m_documentUuidMap.begin(); it != m_documentUuidMap.end(); ++it) {
                if (it.value() == pair.first) {
                    m_documentUuidMap.erase(it);
                    break;
                }
            }
            m_documentUuidMap.insert(pair.second.toString(), pair.first);
        }
    }
    // Files are already saved by the loop above, and a citation is not written through the mapper
    // here.
    if (field == DocumentEnums::CitationField || field == DocumentEnums::FilesField)
        return;
    // Names keep the parts their document holds for them.
    QHash<int, NameSpellings> spellings;
    // Spellings are gathered for fields that hold people's names, and a document without any gets
    // no entry.
    if (FieldDescriptor::fieldDataType(field) == FieldDescriptor::PeopleType) {
        for (const QPair<int, QVariant> &pair : values) {
            const Document::Pointer document = documentFromId(pair.first);
            const NameSpellings ofDocument = document ? document->nameSpellings() : NameSpellings();
            if (!ofDocument.isEmpty())
                spellings.insert(pair.first, ofDocument);
        }
    }
    m_documentMapper->saveField(field, values, spellings);
}

void LocalDataStore::handleError(const SqlQuery &query)
{
    const QString text
            = QCoreApplication::translate("QObject",
                                          "There was a problem saving changes to your local "
                                          "database. %1")
                      .arg(SqlQuery::errorString(query.errorType()));
    // While closing, the failure is logged and no databaseError is emitted.
    if (m_closing) {
        LOG << text;
        return;
    }
    emit databaseError(Notification::Pointer(new Notification(QIcon(), text, false)));
}

// Folders and groups

void LocalDataStore::connectFolder(Folder *folder)
{
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    // Lets the store hear of the folder's later changes. A folder fetched from the database needs
    // this as much as a new one.
    folderConnections().connectAll(folder, this);
    // A folder read from the file opens its changes' transactions here too.
    folder->setDataStore(this);
}

void LocalDataStore::connectGroup(Group *group)
{
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    SignalMethodConnectionList connections = groupConnections();
    // Shared groups also report a new name, which reaches groupRenamed by way of
    // senderGroupRenamed.
    if (qobject_cast<SharedGroup *>(group))
        connections << ConnectionPair(SIGNAL(renamed(QString)), SLOT(senderGroupRenamed()));
    connections.connectAll(group, this);
}

void LocalDataStore::addFolders(const QList<Folder *> &folders)
{
    QList<Folder *> picked;
    for (Folder *folder : folders) {
        if (!folder) {
            LOG << "ASSERT: (folder)";
            continue;
        }
        // Passes over folders that have an id already and repeats within the list, either of which
        // would get a second row.
        if (m_folderIdMap.containsKey(folder) || picked.contains(folder))
            continue;
        picked.append(folder);
    }
    if (picked.isEmpty())
        return;

    SqlTransaction transaction(m_database);
    for (Folder *folder : qAsConst(picked)) {
        // The parent's id is read from the map, so a parent has to be saved before its children.
        // For a list of A and its child B, A is saved first, say as 5, and B then gets parent 5; a
        // folder without parent gets -1.
        Folder *parent = folder->parentFolder();
        const int parentId = parent ? m_folderIdMap.value(parent) : -1;
        const int id = m_groupFolderMapper->saveNewFolder(folder, parentId);
        m_folderIdMap.insert(folder, id);
        connectFolder(folder);
    }
    for (Folder *folder : qAsConst(picked))
        folder->setDataStore(this);
}

void LocalDataStore::addFolder(Folder *folder)
{
    addFolders({folder});
}

void LocalDataStore::folderChildAdded(Folder *child)
{
    if (qobject_cast<Folder *>(sender()))
        addFolder(child);
    else
        LOG << "ASSERT: (folder)";
}

void LocalDataStore::removeFolders(const QList<Folder *> &folders)
{
    for (Folder *folder : folders)
        removeFolder(folder);
}

void LocalDataStore::removeFolder(Folder *folder)
{
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    const int id = m_folderIdMap.value(folder);
    if (id == -1)
        return;

    // Done while the folder is still connected and in the map, because
    // handleDocumentsRemovedFromFolder turns down a folder without an id.
    for (const Document::Pointer &document : m_documentIdMap.keys()) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        if (document->folders().contains(folder))
            document->removeFromFolder(folder);
    }

    SqlTransaction transaction(m_database);
    m_groupFolderMapper->removeFolder(id);
    m_documentFolderMapper->deleteDocumentsFromFolder(id);
    // From here on signals of the folder no longer reach the store, which is about to forget its
    // id.
    disconnect(folder, nullptr, this, nullptr);
    m_folderIdMap.removeKey(folder);
    // The list is taken before the loop, so removing a child does not disturb the iteration.
    const QList<Folder *> children = folder->childFolders();
    for (Folder *child : children)
        child->remove();
}

void LocalDataStore::handleDocumentsAddedToFolder(const QList<Document::Pointer> &documents)
{
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    SqlTransaction transaction(m_database);
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            return;
        }
        if (!m_folderIdMap.containsKey(folder)) {
            LOG << "ASSERT: (m_folderIdMap.contains(folder))";
            return;
        }
        // A document put into a folder may be new to the library. It has to be saved first, since
        // the link needs its id; a known one is left as it is.
        addDocument(document);
        m_documentFolderMapper->linkDocumentAndFolder(m_documentIdMap.value(document),
                                                      m_folderIdMap.value(folder),
                                                      isZoteroApiDocument(document));
    }
    emit documentsAddedToFolder(folder, documents);
}

void LocalDataStore::handleDocumentsRemovedFromFolder(const QList<Document::Pointer> &documents)
{
    SqlTransaction transaction(m_database);
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder || !m_folderIdMap.containsKey(folder)) {
        LOG << "ASSERT: (m_folderIdMap.contains(folder))";
        return;
    }
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        addDocument(document);
        // The link is marked as removed and its row stays, unlike in removeFolder, which deletes
        // the links of the folder. The load asks the mapper for links that are not removed.
        m_documentFolderMapper->markDocumentFolderAsRemoved(m_documentIdMap.value(document),
                                                            m_folderIdMap.value(folder));
    }
    emit documentsRemovedFromFolder(folder, documents);
}

void LocalDataStore::folderRenamed()
{
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    m_groupFolderMapper->updateFolderName(m_folderIdMap.value(folder), folder);
}

void LocalDataStore::folderParentChanged(Folder *newParent)
{
    auto *folder = qobject_cast<Folder *>(sender());
    m_groupFolderMapper->updateFolderParent(idFromFolder(folder), idFromFolder(newParent));
}

void LocalDataStore::folderSyncDataChanged()
{
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    m_groupFolderMapper->updateSyncData(m_folderIdMap.value(folder), folder);
}

void LocalDataStore::saveSyncData(const QString &, int id, SyncedFilter *filter)
{
    m_groupFolderMapper->updateSyncData(id, filter);
}

// Climbs from the folder to the group at its top; false for a null folder.
bool LocalDataStore::isFolderFromExternalLibraryGroup(const Folder *folder) const
{
    return folder && qobject_cast<ExternalLibraryGroup *>(folder->ascendToGroup());
}

void LocalDataStore::groupRenamed(Group *) { }

// The rename signal carries the new name alone, so the group is taken from sender().
void LocalDataStore::senderGroupRenamed()
{
    auto *group = qobject_cast<Group *>(sender());
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    groupRenamed(group);
}

// Files

void LocalDataStore::saveDocumentFilesList(const QList<Document::Pointer> &documents)
{
    if (documents.isEmpty())
        return;
    // The old rows go only together with the new ones: a refused row takes
    // every list back to what the file had. A write the file refuses is told
    // to the user, as other field writes are.
    SqlSavepoint step(m_database);
    // The statements are prepared once and then run with new values for each document or file.
    SqlQuery deleteRows(m_database, this);
    SqlQuery saveFile(m_database, this);
    SqlQuery saveLink(m_database, this);
    deleteRows.prepare(QStringLiteral("DELETE FROM DocumentFiles WHERE documentId = :documentId"));
    saveFile.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO Files (hash, localUrl) VALUES (:hash, :localUrl)"));
    saveLink.prepare(QStringLiteral(
            "INSERT INTO DocumentFiles (documentId, hash, unlinked, downloadRestricted, "
            "remoteFileUuid) VALUES (:documentId, :hash, :unlinked, :downloadRestricted, "
            ":remoteFileUuid)"));

    // Becomes true when a file in the list has a catalogue id or the table is there from before.
    // Otherwise the table is neither created nor touched, and its two statements stay unprepared.
    bool catalogIds = false;
    for (const Document::Pointer &document : documents) {
        for (const DocumentFile &file : document->files())
            catalogIds = catalogIds || !file.catalogDocumentId().isEmpty();
    }
    // Made with the first catalogue id; once there, rows of these documents
    // are rewritten as their DocumentFiles rows are.
    if (catalogIds)
        DocumentMapper::createCatalogIdsTable(m_database);
    else
        catalogIds = DocumentMapper::hasCatalogIdsTable(m_database);
    SqlQuery deleteCatalogIds(m_database, this);
    SqlQuery saveCatalogId(m_database, this);
    if (catalogIds) {
        deleteCatalogIds.prepare(QStringLiteral("DELETE FROM %1 WHERE documentId = :documentId")
                                         .arg(DocumentMapper::catalogIdsTable()));
        saveCatalogId.prepare(QStringLiteral("INSERT INTO %1 (documentId, hash, catalogDocumentId) "
                                             "VALUES (:documentId, :hash, :catalogDocumentId)")
                                      .arg(DocumentMapper::catalogIdsTable()));
    }

    // Turns false at the first refused statement. The tests on it keep later statements from
    // running, and the rollback at the end undoes the earlier ones.
    bool written = true;
    // The old rows of the whole list are deleted before the first new one is written.
    for (const Document::Pointer &document : documents) {
        deleteRows.bindValue(":documentId", document->id());
        written = written && deleteRows.exec();
        if (catalogIds) {
            deleteCatalogIds.bindValue(":documentId", document->id());
            written = written && deleteCatalogIds.exec();
        }
    }
    for (int i = 0; written && i < documents.size(); ++i) {
        const qint64 documentId = documents.at(i)->id();
        const QList<DocumentFile> files = documents.at(i)->files();
        // The hashes and addresses of a document's files go in first, the links that refer to
        // those hashes after them. A document with files h1 and h2 gets Files rows for h1 and h2,
        // then DocumentFiles rows for h1 and h2.
        for (const DocumentFile &file : files) {
            saveFile.bindValue(":hash", file.hash());
            saveFile.bindValue(":localUrl",
                               QString::fromLatin1(file.localFile().toEncoded(QUrl::FullyEncoded)));
            written = written && saveFile.exec();
        }
        for (const DocumentFile &file : files) {
            if (!written)
                break;
            saveLink.bindValue(":documentId", documentId);
            saveLink.bindValue(":hash", file.hash());
            saveLink.bindValue(":unlinked", file.isUnlinked());
            saveLink.bindValue(":downloadRestricted", file.isDownloadRestricted());
            saveLink.bindValue(":remoteFileUuid", file.remoteFileUuid());
            written = saveLink.exec();
            // Files without a catalogue id get no row here; any old one was deleted above.
            if (written && catalogIds && !file.catalogDocumentId().isEmpty()) {
                saveCatalogId.bindValue(":documentId", documentId);
                saveCatalogId.bindValue(":hash", file.hash());
                saveCatalogId.bindValue(":catalogDocumentId", file.catalogDocumentId());
                written = saveCatalogId.exec();
            }
        }
    }
    if (!written)
        step.rollback();
}

void LocalDataStore::saveDocumentFiles(Document::Pointer document, int documentId)
{
    // Works on the file list in memory, which already is the new one, and finds the annotations
    // whose file is no longer in it.
    unlinkAnnotationsForRemovedFiles(documentId);
    saveDocumentFilesList({document});
}

// Compares the document's annotations with those on files it still carries. With one annotation on
// f1 and one on f2, and f1 alone left in the list, the second is unlinked. A file marked as
// unlinked counts as not carried.
void LocalDataStore::unlinkAnnotationsForRemovedFiles(int documentId)
{
    const Document::Pointer document = documentFromId(documentId);
    if (!document)
        return;
    const QSet<Annotation::Pointer> annotations
            = m_annotationService->annotationsForDocument(documentId);
    if (annotations.isEmpty())
        return;
    QSet<Annotation::Pointer> carried;
    const QList<DocumentFile> files = document->files();
    for (const DocumentFile &file : files) {
        if (!file.isUnlinked())
            carried.unite(m_annotationService->annotationsForDocumentAndFile(document, file));
    }
    for (const Annotation::Pointer &annotation : annotations) {
        // One that is unlinked already is left alone, so repeated calls do not unlink it again.
        if (!carried.contains(annotation) && !annotation->isUnlinked())
            annotation->unlink();
    }
}

void LocalDataStore::removeDocumentFile(const QString &remoteFileUuid)
{
    SqlTransaction transaction(m_database);
    SqlQuery select(m_database, nullptr);
    select.prepare(QStringLiteral(
            "SELECT documentId, hash FROM DocumentFiles WHERE remoteFileUuid = :remoteFileUuid"));
    select.bindValue(":remoteFileUuid", remoteFileUuid);
    if (select.exec() && select.next()) {
        const int documentId = select.value(0).toInt();
        const QString hash = select.value(1).toString();
        // Ends the SELECT before anything is written; both values have been copied out.
        select.finish();
        // A row of a document this store has not loaded has nothing in
        // memory to update; the DELETE below still drops it.
        const Document::Pointer document = documentFromId(documentId);
        if (document) {
            unlinkAnnotationsForRemovedFiles(documentId);
            document->unsetSyncedFileId(remoteFileUuid);
            // The file is known here by the hash from its row, so the new list is the old one
            // without the files of that hash.
            QList<DocumentFile> kept;
            const QList<DocumentFile> files = document->files();
            for (const DocumentFile &file : files) {
                if (file.hash() != hash)
                    kept.append(file);
            }
            document->setFiles(kept);
        }
    }
    SqlQuery remove(m_database, nullptr);
    remove.prepare(
            QStringLiteral("DELETE FROM DocumentFiles WHERE remoteFileUuid = :remoteFileUuid"));
    remove.bindValue(":remoteFileUuid", remoteFileUuid);
    remove.exec();
}

void LocalDataStore::removeUnusedFiles()
{
    // Also called from the destructor, where the store may have no database.
    if (!m_database)
        return;
    SqlTransaction transaction(m_database);
    SqlQuery select(m_database, nullptr);
    if (!select.prepare(QStringLiteral(
                "SELECT hash,localUrl FROM Files WHERE hash NOT IN  (SELECT DISTINCT "
                "(DocumentFiles.hash) FROM DocumentFiles)"))
        || !select.exec())
        return;
    // The rows are read to the end before any is deleted. SQLite leaves it open what a SELECT
    // returns when its table is changed under it.
    QList<QPair<QString, QUrl>> unused;
    while (select.next())
        unused.append(
                qMakePair(select.value(0).toString(),
                          QUrl::fromEncoded(select.value(1).toByteArray(), QUrl::TolerantMode)));
    select.finish();

    SqlQuery remove(m_database, nullptr);
    remove.prepare(QStringLiteral("DELETE FROM Files WHERE hash = :hash"));
    for (const auto &file : qAsConst(unused)) {
        remove.bindValue(":hash", file.first);
        // Listeners delete the file itself: only for a row that is gone.
        if (remove.exec())
            emit fileRemoved(file.first, file.second);
    }
}

// Goes from hash to document ids in the database, from ids to loaded documents and from these to
// uuids. A document that is not loaded is left out, and a failed query gives an empty list.
QStringList LocalDataStore::documentsFromContentHash(const QString &hash) const
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("SELECT documentId FROM DocumentFiles WHERE hash = :contentHash"));
    query.bindValue(":contentHash", hash);
    QList<int> ids;
    if (query.exec()) {
        while (query.next())
            ids.append(query.value(0).toInt());
    }
    QStringList uuids;
    for (const Document::Pointer &document : documentsFromIdList(ids))
        uuids.append(document->fieldValue<QString>(DocumentEnums::UuidField));
    return uuids;
}

// Answers from the table, so ids of documents that are not loaded can be among them, unlike in
// documentsWithFilesInGroup.
QList<int> LocalDataStore::documentsWithFiles()
{
    QList<int> ids;
    SqlQuery query(m_database, nullptr);
    if (query.prepare(QStringLiteral("SELECT DISTINCT(documentid) FROM DocumentFiles"))
        && query.exec()) {
        while (query.next())
            ids.append(query.value(0).toInt());
    }
    return ids;
}

// Read from the records in memory, which hold the attachments and the group
// of every document: a join of the attachment and sync rows read every row
// of both tables (tens of milliseconds of the window's thread each sync with
// a large library).
QList<int> LocalDataStore::documentsWithFilesInGroup(int groupId)
{
    QList<int> ids;
    const Group *group = groupFromId(groupId);
    if (!group)
        return ids;
    for (const Document::Pointer &document : group->documents()) {
        if (document->files().isEmpty())
            continue;
        // A document the store does not know gives 0 here and is left out.
        const int id = idFromDocument(document);
        if (id > 0)
            ids.append(id);
    }
    // Gives the caller ascending ids, whatever order the group holds its documents in.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// saveDocumentFilesList stores addresses percent-encoded, so they are decoded from that form here.
// An unknown hash gives an empty URL.
QUrl LocalDataStore::getUrlFromHash(const QString &hash)
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("SELECT localUrl FROM Files WHERE hash = :hash"));
    query.bindValue(":hash", hash);
    if (query.exec() && query.next())
        return QUrl::fromEncoded(query.value(0).toByteArray(), QUrl::TolerantMode);
    return QUrl();
}

// Lists local paths of files that a document still refers to; rows waiting for removeUnusedFiles
// are left out.
QSet<QString> LocalDataStore::listKnownFiles()
{
    QSet<QString> paths;
    SqlQuery query(m_database, nullptr);
    if (query.prepare(QStringLiteral("SELECT localUrl FROM Files WHERE hash IN (SELECT "
                                     "DISTINCT(DocumentFiles.hash) FROM DocumentFiles)"))
        && query.exec()) {
        while (query.next())
            paths.insert(QUrl::fromEncoded(query.value(0).toByteArray(), QUrl::TolerantMode)
                                 .toLocalFile());
    }
    return paths;
}

// Zotero database bookkeeping

void LocalDataStore::disableFsync()
{
    SqliteUtils::disableFSync(m_database);
}

// The table holds a single time: old rows are deleted before the new one is inserted, and
// getZoteroLastSync reads the first row it gets.
void LocalDataStore::setZoteroLastSync(const QDateTime &time)
{
    SqlQuery clear(m_database, nullptr);
    clear.prepare(QStringLiteral("DELETE FROM ZoteroLastSync"));
    clear.exec();
    SqlQuery insert(m_database, nullptr);
    insert.prepare(QStringLiteral("INSERT INTO ZoteroLastSync VALUES (:time)"));
    insert.bindValue(":time", storedMSecs(time));
    insert.exec();
}

void LocalDataStore::updateZoteroLastSync()
{
    setZoteroLastSync(QDateTime::currentDateTime());
}

QDateTime LocalDataStore::getZoteroLastSync()
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("SELECT time FROM ZoteroLastSync"));
    if (query.exec() && query.next())
        return dateTimeFromStoredMSecs(query.value(0));
    // Without a stored time the answer is the start of 1970 in local time, a valid date earlier
    // than any real sync.
    return QDate(1970, 1, 1).startOfDay();
}

namespace {

// Expects the columns Zotero id, uuid and sync time in this order. A NULL id or time reads as 0,
// the time then being the epoch.
QList<LocalDataStore::ZoteroCorvanta> readZoteroRows(SqliteDatabase::Pointer database,
                                                     const QString &sql)
{
    QList<LocalDataStore::ZoteroCorvanta> rows;
    SqlQuery query(database, nullptr);
    if (!query.prepare(sql) || !query.exec())
        return rows;
    // In UTC, the same instant: the times are only compared, and a local
    // time costs a conversion for each of a large library's rows.
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(),
                     QDateTime::fromMSecsSinceEpoch(query.value(2).toLongLong(), Qt::UTC)});
    return rows;
}

// The LEFT JOIN keeps documents that have no row in DocumentZotero, with NULL for id and time. The
// text ends inside its WHERE clause, so that a further condition can be appended.
const char *const ZoteroDocumentsSql
        = "SELECT DocumentZotero.zoteroId,Documents.uuid,DocumentZotero.lastSyncTime FROM "
          "Documents LEFT JOIN DocumentZotero on Documents.id = DocumentZotero.documentId WHERE "
          "importer=\"ZoteroImporter\"";

} // namespace

// Documents without a sync row drop out, as a comparison with NULL is not true in SQL. With a sync
// time of 1000, a document modified at 1000 is listed and one modified at 1001 is not.
QList<LocalDataStore::ZoteroCorvanta> LocalDataStore::getZoteroNotModified()
{
    return readZoteroRows(m_database,
                          QString::fromLatin1(ZoteroDocumentsSql)
                                  + QStringLiteral(" and modified <= DocumentZotero.lastSyncTime"));
}

// Here documents without a sync row are included, with Zotero id 0.
QList<LocalDataStore::ZoteroCorvanta> LocalDataStore::getZoteroAll()
{
    return readZoteroRows(m_database, QString::fromLatin1(ZoteroDocumentsSql));
}

// The document has to be loaded, since its id comes from the uuid map and not from the database.
void LocalDataStore::insertZoteroDocumentInformation(const QString &uuid, int zoteroId,
                                                     const QDateTime &time)
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO DocumentZotero (documentId, zoteroId, "
                                 "lastSyncTime) values (:documentId, :zoteroId, :lastSyncTime)"));
    query.bindValue(":documentId", m_documentUuidMap.value(uuid));
    query.bindValue(":zoteroId", zoteroId);
    query.bindValue(":lastSyncTime", storedMSecs(time));
    query.exec();
}

// An invalid time means there is no sync row for the document; a stored time of 0 gives the epoch
// instead.
QDateTime LocalDataStore::getZoteroSyncedTime(int documentId)
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral(
            "SELECT lastSyncTime FROM DocumentZotero LEFT JOIN Documents on "
            "Documents.id=DocumentZotero.documentId WHERE Documents.id = :documentId"));
    query.bindValue(":documentId", documentId);
    if (query.exec() && query.next())
        return dateTimeFromStoredMSecs(query.value(0));
    return QDateTime();
}

// Finds the document by its uuid in SQL and changes an existing row; for a document without one
// the UPDATE matches nothing and no row is made.
void LocalDataStore::setLastZoteroSync(const QString &uuid, const QDateTime &time)
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral("UPDATE DocumentZotero SET lastSyncTime=:dateTime WHERE "
                                 "documentId = (SELECT id FROM Documents WHERE uuid = :uuid)"));
    query.bindValue(":dateTime", storedMSecs(time));
    query.bindValue(":uuid", uuid);
    query.exec();
}

// Keyed by Zotero id, so of two rows with the same id the one read last stays. A row whose
// document no longer exists comes with an empty uuid.
QHash<int, QString> LocalDataStore::getAllCorvantaZoteroIds()
{
    QHash<int, QString> ids;
    SqlQuery query(m_database, nullptr);
    if (query.prepare(QStringLiteral("SELECT zoteroId,Uuid FROM documentZotero LEFT JOIN "
                                     "documents on documentZotero.documentId = Documents.id"))
        && query.exec()) {
        while (query.next())
            ids.insert(query.value(0).toInt(), query.value(1).toString());
    }
    return ids;
}

// Any difference between the two times counts, an earlier modified time too: 2000 or 500 against a
// sync time of 1000 gives true, 1000 gives false. Without a sync row, or when the query fails, the
// answer is false.
bool LocalDataStore::hasChangedSinceZoteroSync(const QString &uuid)
{
    SqlQuery query(m_database, nullptr);
    query.prepare(QStringLiteral(
            "SELECT (modified != lastSyncTime) as hasBeenModified FROM DocumentZotero LEFT JOIN "
            "Documents ON DocumentZotero.documentId = Documents.Id WHERE Uuid = :uuid"));
    query.bindValue(":uuid", uuid);
    return query.exec() && query.next() && query.value(0).toBool();
}

#include "moc_LocalDataStore.cpp"
