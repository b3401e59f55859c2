/*
 * Keeps a group's documents in step with a local Zotero database. A file change restarts a
 * countdown, and its end starts a pass of up to three background reads: new items, changed items,
 * then items gone from Zotero. Each read hands plain results to its finished handler, which
 * applies them to the store and folders and starts the next step, until finishSync closes the
 * pass. The pass mutex keeps two passes from overlapping, m_cancel ends one early, and
 * m_passTrusted decides whether a pass may remove folders and move the stored sync time.
 */
#include "importExport/ZoteroSync.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QMap>
#include <QMetaEnum>
#include <QThread>

#include <algorithm>

#include "data/DataStore.h"
#include "data/DocumentCopyMovePolicy.h"
#include "data/Filter.h"
#include "data/Folder.h"
#include "data/search/SearchEngineDuplicateFinder.h"
#include "importExport/ImportExportEventUtils.h"
#include "importExport/ImportJob.h"
#include "importExport/ZoteroImportPlugin.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/log/ApplicationLog.h"

// Must stay the same text as ZoteroLibrary::libraryFolderName(), or items without a collection
// would land in a second folder beside the one that gathers everything synced.
const QString ZoteroSync::m_zoteroLibraryName = QStringLiteral("Zotero - Zotero Library");

namespace {

// Marks the folders this sync manages: a pass may take documents out of a folder with this prefix
// or remove the folder. The match is case-sensitive, unlike the lookup in returnFilterOfName.
const QLatin1String zoteroFolderPrefix("Zotero -");

QString zoteroSyncTitle(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::TitleField);
}

QString zoteroSyncUuid(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

QString zoteroSyncFilterName(const Filter *filter)
{
    return filter->data(Qt::EditRole).toString();
}

// Zotero in write-ahead-log mode writes its changes to the log first and to
// the database only at a checkpoint; in rollback mode it makes and removes a
// journal beside it.
QStringList zoteroSyncWatchedNames(const QString &path)
{
    // For /data/zotero.sqlite this also gives /data/zotero.sqlite-wal and
    // /data/zotero.sqlite-journal, as SQLite appends the suffix to the whole file name.
    return {path, path + QLatin1String("-wal"), path + QLatin1String("-journal")};
}

// The note in the stored markup, as the import menu's path keeps it.
void zoteroSyncStoreNote(const Document::Pointer &document)
{
    document->setFieldValue(
            DocumentEnums::NoteField,
            ImportJob::storedNote(document->fieldValue<QString>(DocumentEnums::NoteField)));
}

} // namespace

// Without a library passed in, the import plugin does the reading. Without a search engine no
// duplicate finder is made, and newDocumentsFinished then adds the new items unchecked.
ZoteroSync::ZoteroSync(Group *group, LocalDataStore *store, SearchEngine *searchEngine,
                       const QSharedPointer<ZoteroLibrary> &library)
    : m_group(group)
    , m_store(store)
    , m_library(library)
    , m_searchEngine(searchEngine)
    , m_watcher(new QFileSystemWatcher(this))
{
    if (!m_library)
        m_library = QSharedPointer<ZoteroLibrary>(new ZoteroImportPlugin());
    if (m_searchEngine)
        m_duplicateFinder = new SearchEngineDuplicateFinder(m_searchEngine, store);
    m_timer.setSingleShot(true);
    setClock(Clock());

    // The watchers live in this object's thread, so the handlers run there and may change the
    // group and its folders while the reads themselves run in the pool.
    connect(&m_newDocumentsWatcher, &QFutureWatcherBase::finished, this,
            &ZoteroSync::newDocumentsFinished);
    connect(&m_existingDocumentsWatcher, &QFutureWatcherBase::finished, this,
            &ZoteroSync::existingDocumentsFinished);
    connect(&m_deletedDocumentsWatcher, &QFutureWatcherBase::finished, this,
            &ZoteroSync::deletedDocumentsFinished);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ZoteroSync::waitStart);
    // A journal or log that appears is a write too, and is watched from then.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &ZoteroSync::waitStart);
    connect(&m_timer, &QTimer::timeout, this, &ZoteroSync::countdownTimeout);
}

ZoteroSync::~ZoteroSync()
{
    // Both flags are set before the waits below, so that a read still running stops at its next
    // cancellation check instead of going through the whole database.
    m_destroying = true;
    m_cancel = true;
    m_timer.stop();
    // Nothing of the pass may run on a half-destroyed object.
    m_deletedDocumentsWatcher.disconnect(this);
    m_existingDocumentsWatcher.disconnect(this);
    m_newDocumentsWatcher.disconnect(this);
    // The pool functions use this object and its library, so they must have returned before the
    // members are destroyed.
    m_deletedDocumentsWatcher.waitForFinished();
    m_existingDocumentsWatcher.waitForFinished();
    m_newDocumentsWatcher.waitForFinished();
    WatchedPoolRun::received(&m_deletedDocumentsWatcher);
    WatchedPoolRun::received(&m_existingDocumentsWatcher);
    WatchedPoolRun::received(&m_newDocumentsWatcher);
    {
        QMutexLocker locker(&m_duplicateJobsMutex);
        for (const DuplicateFinderJob::Pointer &job : qAsConst(m_duplicateJobs))
            job->disconnect(this);
        m_duplicateJobs.clear();
    }
    // Its jobs, let go of above, are cancelled without waiting: waiting
    // would run the event loop in this destructor.
    delete m_duplicateFinder;
    // A pass cut short here no longer reaches finishSync, which would have released the mutex, and
    // a QMutex must not be destroyed while locked.
    if (m_passRunning)
        m_passMutex.unlock();
}

void ZoteroSync::setClock(const Clock &clock, int pollInterval)
{
    // An interval above 0 caps each timer wait, so a clock that jumps is looked at again at least
    // that often. With 0, or a negative value turned into 0, the timer runs for the whole
    // remaining time.
    m_pollInterval = std::max(0, pollInterval);
    m_clock = clock ? clock : UpdateTimer::monotonicClock();
}

QStringList ZoteroSync::watchedFiles() const
{
    return m_watcher->files();
}

QString ZoteroSync::getZoteroLibraryName()
{
    return m_zoteroLibraryName;
}

bool ZoteroSync::isFieldImmutable(DocumentEnums::Field field)
{
    // An update from Zotero leaves these two alone: the uuid is what the link to the Zotero item
    // is stored under, and the added time stays that of the document already here.
    return field == DocumentEnums::UuidField || field == DocumentEnums::AddedField;
}

// Settings

void ZoteroSync::setSqlitePath(const QString &path)
{
    // Watching the old path ends at once. The new path is only recorded here; setEnabled or
    // setEnabledStartup begins to watch it, and setEnabled uses m_pathChanged to start over from
    // the first item.
    if (path != m_sqlitePath) {
        stopWatching();
        m_pathChanged = true;
    } else {
        m_pathChanged = false;
    }
    m_sqlitePath = path;
}

void ZoteroSync::setEnabledStartup(bool enabled)
{
    // Unlike setEnabled, this keeps the stored sync time and starts no pass at once: the first one
    // comes after a countdown of m_delay seconds.
    if (enabled && !isDatabaseSupported())
        return;
    m_enabled = enabled;
    if (!enabled)
        return;
    if (!m_sqlitePath.isEmpty())
        watchFile();
    restartCountdown();
}

void ZoteroSync::setEnabled(bool enabled)
{
    if (enabled) {
        // The check clears m_enabled itself when it fails, so a call with true and an unreadable
        // file leaves the sync off.
        if (!isDatabaseSupported())
            return;
        if (m_pathChanged && m_store) {
            // Another database: its first pass reads every item.
            m_store->setZoteroLastSync(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
            // Forgotten as well, because addNewDocuments only raises this time. A later time left
            // from the old database would otherwise be stored for the new one when the pass ends.
            m_latestZoteroDateAdded = QDateTime();
        }
        // Worked out before both flags are overwritten. Calling with true again while already
        // enabled on the same path starts nothing.
        const bool start = !m_enabled || m_pathChanged;
        m_pathChanged = false;
        m_enabled = true;
        if (start) {
            startSync();
            LOG << "started watching" << m_sqlitePath << "for changes";
            watchFile();
        }
        return;
    }
    if (!m_watcher->files().isEmpty()) {
        LOG << "stopping watching Zotero SQLite files";
        stopWatching();
    }
    m_enabled = false;
    // A pass in progress ends at its next item.
    m_timer.stop();
    if (m_passRunning)
        m_cancel = true;
}

bool ZoteroSync::isDatabaseSupported()
{
    QFile file(m_sqlitePath);
    if (!m_sqlitePath.isEmpty() && QFileInfo(m_sqlitePath).isReadable()) {
        // A plugin of its own does the check, not m_library, which a running pass may be using in
        // the background at this moment.
        ZoteroImportPlugin plugin;
        if (plugin.isDatabaseSupported(&file))
            return true;
    }
    m_enabled = false;
    LOG << "Zotero file doesn't exist or is not from a valid Zotero version" << m_sqlitePath;
    return false;
}

void ZoteroSync::watchFile()
{
    if (m_sqlitePath.isEmpty())
        return;
    // May be called at any time: names already watched are skipped, and so is a log or journal
    // that does not exist, since the watcher cannot take a missing file. Watching the folder too
    // is what reveals such a file when it appears.
    const QStringList watched = m_watcher->files();
    for (const QString &name : zoteroSyncWatchedNames(m_sqlitePath)) {
        if (!watched.contains(name) && QFileInfo::exists(name))
            m_watcher->addPath(name);
    }
    const QString folder = QFileInfo(m_sqlitePath).absolutePath();
    if (!m_watcher->directories().contains(folder))
        m_watcher->addPath(folder);
}

void ZoteroSync::stopWatching()
{
    // The checks keep removePaths from getting an empty list, for which Qt prints a warning.
    if (!m_watcher->files().isEmpty())
        m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty())
        m_watcher->removePaths(m_watcher->directories());
}

// Countdown

void ZoteroSync::waitStart(const QString &changed)
{
    // Every change that counts pushes the deadline back, so a pass begins only once the database
    // has been quiet for m_delay seconds.
    if (!m_enabled)
        return;
    // A file replaced by a new one drops out of the watch; a journal that
    // appears is taken in.
    const QStringList before = m_watcher->files();
    watchFile();
    // The folder also changes for Zotero's backups and other files of its
    // own: only a journal or log that came or went counts there.
    if (changed == QFileInfo(m_sqlitePath).absolutePath() && m_watcher->files() == before) {
        // An unchanged list means that no file was newly taken in. A watched name that is no
        // longer on disk still counts, because a rollback journal is removed when its write ends.
        bool gone = false;
        for (const QString &name : before)
            gone = gone || !QFileInfo::exists(name);
        if (!gone)
            return;
    }
    restartCountdown();
}

void ZoteroSync::restartCountdown()
{
    // The delay is in seconds and the clock in milliseconds: a delay of 30 set when the clock
    // reads 5000 gives a deadline of 35000. The cast comes before the product, so that it is not
    // computed as an int.
    m_deadline = m_clock() + qint64(m_delay) * 1000;
    armCountdown();
}

void ZoteroSync::armCountdown()
{
    // Waits for the deadline or the poll interval, whichever is nearer. With 12000 ms left and an
    // interval of 500, the timer fires after 500 ms and countdownTimeout arms it again. A deadline
    // already passed gives 0 rather than a negative wait.
    qint64 remaining = std::max<qint64>(0, m_deadline - m_clock());
    if (m_pollInterval > 0)
        remaining = std::min<qint64>(remaining, m_pollInterval);
    m_timer.start(int(remaining));
}

void ZoteroSync::countdownTimeout()
{
    // A timer may fire a little early, and a stepped clock moves on its own.
    if (m_clock() < m_deadline) {
        armCountdown();
        return;
    }
    startSync();
}

// The pass

void ZoteroSync::startSync()
{
    // A countdown still armed when the sync was switched off, or the group or store went away,
    // ends here without effect.
    if (m_destroying || !m_enabled || !m_group || !m_store)
        return;
    // Must not wait for the lock: the running pass needs this thread's event loop to reach
    // finishSync, which unlocks. The attempt is put off by another countdown instead.
    if (!m_passMutex.tryLock()) {
        if (m_enabled)
            restartCountdown();
        return;
    }
    m_passRunning = true;
    m_cancel = false;
    // Holds until a read fails or gives a result that cannot be believed; from then on the pass
    // removes no folders and stores no sync time.
    m_passTrusted = true;
    m_addedCount = 0;
    m_newRecords.clear();
    m_passStart = m_clock();
    LOG << "starting sync from" << m_sqlitePath;
    emit syncStarted();
    // Closes the copy the previous pass left open, so that this pass reads the database as it is
    // now.
    m_library->closeDatabase();

    const QDateTime lastSync = m_store->getZoteroLastSync();
    LOG << "last sync" << lastSync.toString(Qt::ISODateWithMs);
    // Captured by value with the sync time, so a call of setSqlitePath during the pass does not
    // change what the background read opens.
    const QString path = m_sqlitePath;
    LocalDataStore *store = m_store.data();
    WatchedPoolRun::start(&m_newDocumentsWatcher, [this, store, path, lastSync] {
        return syncNewDocuments(store, path, lastSync);
    });
}

ZoteroSync::NewItemsRead ZoteroSync::syncNewDocuments(LocalDataStore *store, const QString &path,
                                                      const QDateTime &lastSync)
{
    NewItemsRead read;
    // An item that is not linked is new whenever Zotero says it was added:
    // its own sync brings items added earlier on another computer.
    const QList<int> linked = store->getAllCorvantaZoteroIds().keys();
    // Has to come before the read, which uses these ids to leave out linked items and to list the
    // others that Zotero wrote since the last sync.
    m_library->setLinkedItems(QSet<int>(linked.cbegin(), linked.cend()));
    read.records
            = m_library->openAndImportDocuments(path, lastSync, [this] { return isCanceled(); });
    for (const ZoteroLibrary::DocumentZotero &record : qAsConst(read.records)) {
        if (isCanceled())
            break;
        // Converted before the records are handed on, so that the duplicate search and the group
        // both see the note in its stored form.
        zoteroSyncStoreNote(record.document);
    }
    // The loop above may have stopped halfway with some notes unconverted, so a cancelled read
    // hands on no records at all.
    if (isCanceled()) {
        read.records.clear();
        return read;
    }
    read.success = m_library->importSuccess();
    // Filled only after a successful read: removeCollectionsGoneFromZotero removes folders missing
    // from this list, and an empty list from a failed read would look as if every collection were
    // gone.
    if (read.success) {
        read.topLevelFolders = m_library->listTopLevelFolders();
        read.latestChange = m_library->latestChange();
    }
    LOG << "Zotero library document count" << read.records.size();
    return read;
}

void ZoteroSync::newDocumentsFinished()
{
    const NewItemsRead read = m_newDocumentsWatcher.result();
    if (isCanceled() || !read.success) {
        if (!read.success && !isCanceled())
            LOG << "the Zotero database" << m_sqlitePath
                << "could not be read; this sync changes nothing";
        // Keeps finishSync from storing a sync time, so the next pass asks for the same span
        // again.
        m_passTrusted = false;
        finishSync();
        return;
    }
    // Kept in members because the duplicate search answers in a later call, and both
    // addNewDocuments and finishSync still need them.
    m_newRecords = read.records;
    m_topLevelFolders = read.topLevelFolders;
    m_latestChange = read.latestChange;

    QList<Document::Pointer> documents;
    documents.reserve(m_newRecords.size());
    for (const ZoteroLibrary::DocumentZotero &record : qAsConst(m_newRecords))
        documents.append(record.document);
    LOG << "found" << documents.size()
        << "new documents in Zotero. Searching for duplicates in Corvanta";
    if (!m_duplicateFinder) {
        addNewDocuments({});
        return;
    }
    const DuplicateFinderJob::Pointer job = m_duplicateFinder->findDuplicates(documents);
    {
        // The list holds a reference to the job while it runs; the finished slot takes it out
        // again.
        QMutexLocker locker(&m_duplicateJobsMutex);
        m_duplicateJobs.append(job);
    }
    connect(job.data(), &WorkerJob::finished, this,
            &ZoteroSync::newDocumentsDuplicateSearchFinished);
    // Started only after the connection is made, so that a search which ends at once is not missed
    // and the pass left hanging with its mutex locked.
    job->start();
}

void ZoteroSync::newDocumentsDuplicateSearchFinished()
{
    auto *sent = qobject_cast<DuplicateFinderJob *>(sender());
    if (!sent)
        return;
    // Holds a reference of its own, so that taking the job off the list cannot delete it before
    // its results are read.
    const DuplicateFinderJob::Pointer job(sent);
    {
        QMutexLocker locker(&m_duplicateJobsMutex);
        m_duplicateJobs.removeAll(job);
    }
    if (isCanceled()) {
        finishSync();
        return;
    }
    QHash<Document::Pointer, Document::Pointer> duplicates;
    const QVector<DuplicateFinderJob::DuplicateResult> results = job->results();
    for (const DuplicateFinderJob::DuplicateResult &result : results) {
        // Only the first match is looked at, and it has to be in this group. If it belongs to
        // another group, the item is added here as a new document.
        if (!result.duplicates.isEmpty() && result.duplicates.first()->group() == m_group)
            duplicates.insert(result.document, result.duplicates.first());
    }
    addNewDocuments(duplicates);
}

void ZoteroSync::addNewDocuments(const QHash<Document::Pointer, Document::Pointer> &duplicates)
{
    addDocuments(m_newRecords, duplicates);
    // Raises the time to the newest dateAdded and never lowers it: from 11:00, records of 10:00
    // and 12:00 bring it to 12:00. finishSync stores it as the start of the next read.
    for (const ZoteroLibrary::DocumentZotero &record : qAsConst(m_newRecords)) {
        if (!m_latestZoteroDateAdded.isValid() || record.dateAdded > m_latestZoteroDateAdded)
            m_latestZoteroDateAdded = record.dateAdded;
    }
    // Every item Zotero wrote up to its latest change has been seen: an item
    // whose document the user removed here comes back only when Zotero
    // changes it again.
    if (m_latestChange.isValid()
        && (!m_latestZoteroDateAdded.isValid() || m_latestChange > m_latestZoteroDateAdded)
        && m_store && m_latestChange > m_store->getZoteroLastSync())
        m_latestZoteroDateAdded = m_latestChange;
    startExistingDocuments();
}

void ZoteroSync::addDocuments(const QVector<ZoteroLibrary::DocumentZotero> &records,
                              const QHash<Document::Pointer, Document::Pointer> &duplicates)
{
    if (!m_group || !m_store || records.isEmpty())
        return;
    DataStore::Transaction transaction(m_store);
    // Sorted names, each with its records in the order read.
    QMap<QString, QVector<int>> byFolder;
    // An item is listed under each collection that holds it. Record 0 in B and A and record 1 in A
    // give A with 0 and 1, and B with 0.
    for (int i = 0; i < records.size(); ++i) {
        for (const QString &name : records.at(i).folders)
            byFolder[name].append(i);
    }
    Filter *library = returnFilterOfName(m_zoteroLibraryName);
    m_addedCount = 0;
    // An item in two collections comes up in two rounds of the loop below, but its link is written
    // only in the first.
    QSet<int> linked;
    for (auto it = byFolder.cbegin(); it != byFolder.cend(); ++it) {
        Filter *folder = returnFilterOfName(it.key());
        QList<Document::Pointer> taken;
        for (int i : it.value()) {
            const Document::Pointer document = records.at(i).document;
            const Document::Pointer duplicate = duplicates.value(document);
            if (duplicate) {
                LOG << "document" << zoteroSyncTitle(document)
                    << "added in Zotero, deemed a duplicate of" << zoteroSyncTitle(duplicate)
                    << zoteroSyncUuid(duplicate) << "in Corvanta";
                taken.append(duplicate);
            } else {
                LOG << "document" << zoteroSyncTitle(document) << "added in Zotero";
                taken.append(document);
                ++m_addedCount;
            }
        }
        // The folders come before the links, because the link loop checks whether the document has
        // a group by then.
        addToFilter(taken, folder);
        addToFilter(taken, library);
        const QDateTime now = QDateTime::currentDateTime();
        for (int i : it.value()) {
            const ZoteroLibrary::DocumentZotero &record = records.at(i);
            if (linked.contains(record.zoteroId))
                continue;
            linked.insert(record.zoteroId);
            // The item is linked to the document that is in the library: its
            // own, or the duplicate that took its place.
            Document::Pointer target = duplicates.value(record.document);
            if (!target)
                target = record.document;
            // A document that still has no group after addToFilter is not in the library, so no
            // link to it is recorded.
            if (!target->group())
                continue;
            // The link and the modified time share one clock reading; with two, the sync's own
            // change could seem later than the sync.
            m_store->insertZoteroDocumentInformation(zoteroSyncUuid(target), record.zoteroId, now);
            target->setFieldValue(DocumentEnums::ModifiedField, now);
        }
    }
}

void ZoteroSync::addToFilter(const QList<Document::Pointer> &documents, Filter *filter)
{
    // The filter is null when returnFilterOfName finds the group gone.
    if (!filter || documents.isEmpty())
        return;
    const DocumentCopyMovePolicy policy;
    policy.addToFilter(documents, filter);
}

void ZoteroSync::startExistingDocuments()
{
    if (isCanceled() || !m_passTrusted || !m_store || !m_library->isOpen()) {
        // A run that returns an empty list stands in for the skipped read, so that
        // existingDocumentsFinished is still called and the pass goes on to finishSync and its
        // unlock.
        WatchedPoolRun::start(&m_existingDocumentsWatcher, [] { return QList<DocumentUpdate>(); });
        return;
    }
    // The store outlives every pass: its owner deletes this object first.
    LocalDataStore *store = m_store.data();
    WatchedPoolRun::start(&m_existingDocumentsWatcher,
                          [this, store] { return syncExistingDocuments(store); });
}

QList<ZoteroSync::DocumentUpdate> ZoteroSync::syncExistingDocuments(LocalDataStore *store)
{
    QList<DocumentUpdate> updates;
    const QList<LocalDataStore::ZoteroCorvanta> links = store->getZoteroNotModified();
    LOG << "looking for updates for" << links.size()
        << "synced documents not modified in Corvanta since last sync";
    for (const LocalDataStore::ZoteroCorvanta &link : links) {
        if (isCanceled())
            break;
        // Each item is compared with the sync time of its own link, not with that of the whole
        // pass. One linked at 10:00 gives nothing if last modified at 9:00, and an update if
        // modified at 11:00.
        const Option<ZoteroLibrary::DocumentZotero> read
                = m_library->readDocument(link.zoteroId, link.lastSyncTime);
        if (!read)
            continue;
        LOG << "document" << link.uuid << "was updated in Zotero";
        zoteroSyncStoreNote(read.value().document);
        // Only the uuid, the fields and the folder names go back. updateDocuments looks the
        // document up again and passes over one that has gone in the meantime.
        updates.append({link.uuid, read.value().document->fields(), read.value().folders});
        // Asked again before the pause, so that a cancelled pass does not sleep first. Items
        // without a change skip the pause altogether.
        if (isCanceled())
            break;
        QThread::msleep(updatePauseMs);
    }
    return updates;
}

void ZoteroSync::existingDocumentsFinished()
{
    const QList<DocumentUpdate> updates = m_existingDocumentsWatcher.result();
    if (isCanceled()) {
        finishSync();
        return;
    }
    updateDocuments(updates);
    startDeletedDocuments();
}

void ZoteroSync::updateDocuments(const QList<DocumentUpdate> &updates)
{
    if (!m_group || !m_store || updates.isEmpty())
        return;
    const QMetaEnum fieldNames = QMetaEnum::fromType<DocumentEnums::Field>();
    DataStore::Transaction transaction(m_store);
    Filter *library = returnFilterOfName(m_zoteroLibraryName);
    for (const DocumentUpdate &update : updates) {
        const Document::Pointer document = m_store->documentFromUuid(update.uuid);
        if (!document)
            continue;
        for (auto it = update.fields.cbegin(); it != update.fields.cend(); ++it) {
            if (isFieldImmutable(it.key()))
                continue;
            QVariant value = it.value();
            // Files are merged rather than replaced, so attachments that only the document here
            // has are kept.
            if (it.key() == DocumentEnums::FilesField)
                value = QVariant::fromValue(mergeFileAttachments(
                        document->files(), value.value<QList<DocumentFile>>()));
            if (document->setFieldValue(it.key(), value))
                LOG << "updated" << fieldNames.valueToKey(it.key()) << "of" << update.uuid
                    << "in Zotero";
        }
        // Folders are rebuilt from what was read: an item moved from A to B leaves A here and
        // joins B below. Removing after adding would undo the new places.
        removeDocumentFromAllZoteroFilters(document);
        for (const QString &name : update.folders) {
            addToFilter({document}, returnFilterOfName(name));
            addToFilter({document}, library);
        }
        const QDateTime now = QDateTime::currentDateTime();
        // Comes after the field and folder changes, again with one time for both the link and the
        // document, so that ModifiedField ends at the sync time whatever the changes above set.
        m_store->setLastZoteroSync(update.uuid, now);
        document->setFieldValue(DocumentEnums::ModifiedField, now);
    }
}

void ZoteroSync::startDeletedDocuments()
{
    if (isCanceled() || !m_passTrusted || !m_store || !m_library->isOpen()) {
        // As for existing documents, a run without a read keeps the chain going, so that
        // deletedDocumentsFinished still closes the pass.
        WatchedPoolRun::start(&m_deletedDocumentsWatcher, [] { return DeletionRead(); });
        return;
    }
    LocalDataStore *store = m_store.data();
    WatchedPoolRun::start(&m_deletedDocumentsWatcher,
                          [this, store] { return syncDeletedDocuments(store); });
}

ZoteroSync::DeletionRead ZoteroSync::syncDeletedDocuments(LocalDataStore *store)
{
    DeletionRead read;
    const QHash<int, QString> links = store->getAllCorvantaZoteroIds();
    LOG << "looking for deletions for" << links.size() << "synced documents";
    const QSet<int> ids = m_library->getAllZoteroIds();
    if (ids.isEmpty() && !links.isEmpty()) {
        // A library that reads empty while documents are linked to it is a
        // failed read far more often than a library emptied in Zotero.
        LOG << "the Zotero database read no items while" << links.size()
            << "documents are linked to it; nothing is removed";
        read.trusted = false;
        return read;
    }
    // With items 1, 2 and 3 linked and ids 1 and 3 read, only the uuid linked to 2 is reported.
    for (auto it = links.cbegin(); it != links.cend(); ++it) {
        if (ids.contains(it.key()))
            continue;
        LOG << "document" << it.value() << "was deleted in Zotero";
        read.uuids.insert(it.value());
    }
    return read;
}

void ZoteroSync::deletedDocumentsFinished()
{
    const DeletionRead read = m_deletedDocumentsWatcher.result();
    // Doubt about this read holds for the rest of the pass too: finishSync then leaves the folders
    // and the stored time as they are, while documents already added or updated stay.
    if (!read.trusted)
        m_passTrusted = false;
    if (!isCanceled() && read.trusted)
        deleteDocuments(read.uuids);
    finishSync();
}

void ZoteroSync::deleteDocuments(const QSet<QString> &uuids)
{
    if (!m_store || uuids.isEmpty())
        return;
    DataStore::Transaction transaction(m_store);
    for (const QString &uuid : uuids) {
        // A document changed here since its last sync is kept, although its item is gone from
        // Zotero.
        if (m_store->hasChangedSinceZoteroSync(uuid))
            continue;
        if (const Document::Pointer document = m_store->documentFromUuid(uuid))
            Group::removeFromParentGroup({document});
    }
}

void ZoteroSync::finishSync()
{
    const qint64 duration = m_clock() - m_passStart;
    // Longer passes are spaced further apart. Only whole seconds count: with a factor of 10, a
    // pass of 7900 ms gives 7 * 10 = 70 seconds, and one under a second gives 0. The bounds
    // applied below then limit the result, and the next countdown uses it.
    m_delay = int(duration / 1000) * m_delayFactor;
    // m_topLevelFolders may date from an earlier pass when this one failed or was cancelled early,
    // so folders are compared with it only after a complete, believable read.
    if (m_passTrusted && !isCanceled() && m_library->importSuccess())
        removeCollectionsGoneFromZotero();
    m_delay = std::max(m_delayLowerBound, std::min(m_delayUpperBound, m_delay));
    LOG << "sync finished in" << duration << "ms"
        << ". Last Zotero item update:" << m_latestZoteroDateAdded.toString(Qt::ISODate);
    // The stored time comes from Zotero's own records, not from the clock here. An untrusted pass
    // leaves the old one, so nothing it failed to read is skipped later.
    if (m_passTrusted && m_latestZoteroDateAdded.isValid() && m_store)
        m_store->setZoteroLastSync(m_latestZoteroDateAdded);
    // Released before the signal, so that a slot which enables the sync again finds the mutex
    // free.
    m_passRunning = false;
    m_passMutex.unlock();
    // Sent for failed and cancelled passes too; the count is then 0 unless documents had already
    // been added.
    emit syncFinished(m_addedCount);
    if (m_store)
        ImportExportEventUtils::recordImport(m_store->eventLog(), QStringLiteral("zotero"),
                                             m_addedCount, QStringLiteral("zotero-sync"));
}

void ZoteroSync::removeCollectionsGoneFromZotero()
{
    if (!m_group)
        return;
    // Called for its side effect: a collection for which no item was read still gets its folder.
    for (const QString &name : qAsConst(m_topLevelFolders))
        returnFilterOfName(name);
    // Works on a list of its own, because remove() changes the group's children during the loop.
    const QList<Filter *> children = m_group->childFilters();
    for (Filter *child : children) {
        const QString name = zoteroSyncFilterName(child);
        // If only "Zotero - A" was read, a folder "Zotero - B" is removed, while the common
        // library folder and folders without the prefix stay.
        if (!name.startsWith(zoteroFolderPrefix) || m_topLevelFolders.contains(name)
            || name == m_zoteroLibraryName || !qobject_cast<Folder *>(child))
            continue;
        LOG << "collection" << name << "was removed in Zotero";
        child->remove();
        // The object is freed only when control is back in the event loop, so pointers to it still
        // in use during this call stay valid.
        child->deleteLater();
    }
}

// Folders and files

Filter *ZoteroSync::returnFilterOfName(const QString &name)
{
    if (!m_group)
        return nullptr;
    // Looks among the group's direct children without regard to case, so "zotero - papers" serves
    // for "Zotero - Papers". A name not found is created, so this cannot be used as a mere test
    // for a folder.
    const QString wanted = name.toLower();
    const QList<Filter *> children = m_group->childFilters();
    for (Filter *child : children) {
        if (zoteroSyncFilterName(child).toLower() == wanted)
            return child;
    }
    LOG << "Collection" << name << "added in Zotero";
    return new Folder(name, m_group, m_group, nullptr, false);
}

void ZoteroSync::removeDocumentFromAllZoteroFilters(const Document::Pointer &document)
{
    if (!m_group || !document)
        return;
    // Goes by the prefix alone, so the common library folder is included, while the user's folders
    // without the prefix keep the document.
    const QList<Filter *> children = m_group->childFilters();
    for (Filter *child : children) {
        if (child->documentRemovalType() != 0
            && zoteroSyncFilterName(child).startsWith(zoteroFolderPrefix))
            child->stopAccepting({document});
    }
}

QList<DocumentFile> ZoteroSync::mergeFileAttachments(const QList<DocumentFile> &current,
                                                     const QList<DocumentFile> &incoming)
{
    // Current files stay first and in their order, and an incoming file is appended only if its
    // hash has not occurred yet: a, b merged with b, c, c gives a, b, c.
    QList<DocumentFile> merged = current;
    QSet<QString> hashes;
    for (const DocumentFile &file : current)
        hashes.insert(file.hash());
    for (const DocumentFile &file : incoming) {
        if (hashes.contains(file.hash()))
            continue;
        hashes.insert(file.hash());
        merged.append(file);
    }
    return merged;
}

#include "moc_ZoteroSync.cpp"
