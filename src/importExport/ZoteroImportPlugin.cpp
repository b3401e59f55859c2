#include "importExport/ZoteroImportPlugin.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QPair>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>
#include <QVector>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "data/DocumentListValues.h"
#include "importExport/ImportJob.h"
#include "importExport/ZoteroItemMapping.h"
#include "libCorvanta/RegularFile.h"
#include "shared/jobs/SharedPoolWork.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/text/LocalTimeConverter.h"

namespace ZoteroReader {

const char dateFormat[] = "yyyy-MM-dd hh:mm:ss";
const char folderPrefix[] = "Zotero - ";
const char itemIdName[] = ":itemId";

// The statements whose current and legacy forms differ, or that name the
// parent column ("%1"). Zotero 6 and later keep PDF annotations as child items
// of the type "annotation": the current forms leave them out with the notes.
// A top-level stored, browser-saved or linked PDF is a document of its own,
// as a PDF added on its own would be. "%2" keeps the user library's items only.
const char regularCurrent[]
        = "(ifnull(typeName,'') NOT IN (\"note\",\"attachment\",\"annotation\") OR "
          "items.itemID IN "
          "(SELECT itemID FROM itemAttachments WHERE %1 IS NULL AND linkMode IN (0,1,2) AND "
          "path LIKE '%.pdf')) AND dateDeleted IS NULL%2";
const char regularLegacy[]
        = "(ifnull(typeName,'') NOT IN (\"note\",\"attachment\") OR items.itemID IN (SELECT "
          "itemID FROM "
          "itemAttachments WHERE %1 IS NULL AND linkMode IN (0,1,2) AND path LIKE '%.pdf'))";
const char itemsFromCurrent[]
        = " FROM items LEFT JOIN itemTypes ON items.itemTypeID=itemTypes.itemTypeID LEFT JOIN "
          "deletedItems on items.itemID=deletedItems.itemID WHERE ";
const char itemsFromLegacy[]
        = " FROM items LEFT JOIN itemTypes ON items.itemTypeID=itemTypes.itemTypeID WHERE ";
const char standaloneFiles[]
        = "SELECT itemID,itemID,linkMode,path FROM itemAttachments WHERE %1 IS NULL AND "
          "linkMode IN (0,1,2) AND path LIKE '%.pdf' ORDER BY rowid";
const char creatorsWithData[]
        = "SELECT creators.creatorID,firstName,lastName FROM creators LEFT JOIN creatorData ON "
          "creators.creatorDataID = creatorData.creatorDataID";
const char creatorsPlain[] = "SELECT creatorID,firstName,lastName FROM creators";
const char attachmentKeysCurrent[]
        = "SELECT items.itemID,key FROM items LEFT JOIN itemTypes ON "
          "items.itemTypeID=itemTypes.itemTypeID LEFT JOIN deletedItems ON "
          "deletedItems.itemID=items.itemID WHERE dateDeleted IS NULL AND "
          "typeName=\"attachment\"";
const char attachmentKeysLegacy[]
        = "SELECT itemID,itemID as key FROM items LEFT JOIN itemTypes ON "
          "items.itemTypeID=itemTypes.itemTypeID WHERE typeName=\"attachment\"";
// The per-item statements below read for all items at once: grouped by
// parent, in the order the parent's index gives each parent's rows.
const char files[] = "SELECT %1,itemID,linkMode,path FROM itemAttachments WHERE "
                     "linkMode in (0,1,2) AND %1 IS NOT NULL ORDER BY %1,rowid";
const char childNotes[] = "SELECT %1,note FROM itemNotes WHERE %1 IS NOT NULL ORDER BY %1,rowid";
// Zotero 5 and later may give an attachment's own note row the attachment's
// parent: those notes belong to the attachment notes only.
const char childNotesOfNotes[] = "SELECT %1,note FROM itemNotes WHERE %1 IS NOT NULL AND itemID "
                                 "NOT IN (SELECT itemID FROM itemAttachments) ORDER BY %1,rowid";
// Parents with at least one attachment that has a note: only those can give
// attachment notes.
const char parentsWithAttachmentNotes[]
        = "SELECT DISTINCT itemAttachments.%1 FROM itemAttachments JOIN itemNotes ON "
          "itemAttachments.itemID=itemNotes.itemID WHERE itemNotes.note IS NOT NULL";
const char attachmentNotes[]
        = "SELECT path,linkMode,note,%2 FROM itemAttachments LEFT JOIN items ON "
          "itemAttachments.%1=items.itemID LEFT JOIN itemNotes on "
          "itemAttachments.itemID=itemNotes.itemID WHERE linkMode in (0,1,2) AND "
          "itemAttachments.%1=:itemId UNION SELECT value as path,linkMode,note,%2 FROM "
          "itemAttachments LEFT JOIN items ON itemAttachments.itemID=items.itemID LEFT JOIN "
          "itemData ON items.itemID=itemData.itemID LEFT JOIN itemDataValues on "
          "itemData.valueID=itemDataValues.valueID LEFT JOIN fields ON "
          "itemData.fieldID=fields.fieldID LEFT JOIN itemNotes on "
          "itemAttachments.itemID=itemNotes.itemID WHERE fieldName=\"url\" and "
          "itemAttachments.%1=:itemId";
const char attachmentUrls[]
        = "SELECT itemAttachments.%1,value FROM itemAttachments LEFT JOIN items ON "
          "itemAttachments.itemID=items.itemID "
          "LEFT JOIN itemData ON items.itemID=itemData.itemID LEFT JOIN itemDataValues on "
          "itemData.valueID=itemDataValues.valueID LEFT JOIN fields ON "
          "itemData.fieldID=fields.fieldID WHERE fieldName=\"url\" AND itemAttachments.%1 IS "
          "NOT NULL ORDER BY itemAttachments.%1,value";

// A stored "yyyy-MM-dd hh:mm:ss" text in the given time spec. Every item has
// two of them: the fixed form is read by hand, the format parser only
// serves other texts.
QDateTime storedDateTime(const QVariant &value, Qt::TimeSpec spec = Qt::LocalTime)
{
    const QString text = value.toString();
    if (text.size() == 19 && text.at(4) == QLatin1Char('-') && text.at(7) == QLatin1Char('-')
        && text.at(10) == QLatin1Char(' ') && text.at(13) == QLatin1Char(':')
        && text.at(16) == QLatin1Char(':')) {
        bool ok[6] = {};
        const QDate date(text.midRef(0, 4).toInt(&ok[0]), text.midRef(5, 2).toInt(&ok[1]),
                         text.midRef(8, 2).toInt(&ok[2]));
        const QTime time(text.midRef(11, 2).toInt(&ok[3]), text.midRef(14, 2).toInt(&ok[4]),
                         text.midRef(17, 2).toInt(&ok[5]));
        if (std::all_of(std::begin(ok), std::end(ok), [](bool b) { return b; }) && date.isValid()
            && time.isValid())
            return QDateTime(date, time, spec);
    }
    QDateTime time = QDateTime::fromString(text, QLatin1String(dateFormat));
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (time.isValid())
        time.setTimeSpec(spec);
    return time;
}

const char *const journalSuffixes[] = {"-journal", "-wal"};

enum class Opening { Opened, Unreadable, NotRegular };

// Opens a file for reading only when it is a regular file (a FIFO would block
// the read until a writer comes); tells a missing file from one that is there
// but no regular file.
Opening openRegularFile(RegularFile *file)
{
    if (file->open(QIODevice::ReadOnly))
        return Opening::Opened;
    const QFileInfo info(file->fileName());
    return info.exists() && !info.isFile() ? Opening::NotRegular : Opening::Unreadable;
}

// Copies an opened file; the target appears whole or not at all, and an
// existing one is never replaced. Not synced to disk: the copies are the
// reader's own and made again from Zotero's files when lost.
bool copyOpenFile(QFile *source, const QString &target, QString *error)
{
    QTemporaryFile copy(QFileInfo(target).absolutePath() + QLatin1String("/.zoteroXXXXXX"));
    if (!copy.open()) {
        *error = copy.errorString();
        return false;
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 read = source->read(buffer.data(), buffer.size());
        if (read < 0) {
            *error = source->errorString();
            return false;
        }
        if (read == 0)
            break;
        if (copy.write(buffer.constData(), read) != read) {
            *error = copy.errorString();
            return false;
        }
    }
    if (!copy.flush() || !copy.rename(target)) {
        *error = copy.errorString();
        return false;
    }
    copy.setAutoRemove(false);
    return true;
}

// The database or a journal copied, when it is a regular file.
bool copyRegularFile(const QString &source, const QString &target, QString *error)
{
    RegularFile file(source);
    switch (openRegularFile(&file)) {
    case Opening::Opened:
        return copyOpenFile(&file, target, error);
    case Opening::NotRegular:
        *error = QStringLiteral("%1 is not a regular file").arg(source);
        return false;
    case Opening::Unreadable:
        break;
    }
    *error = QStringLiteral("%1 cannot be read").arg(source);
    return false;
}

// Size and modification time of the database and its journals: the same
// before and after a copy means that no write came in between.
QVector<QPair<qint64, qint64>> fileStamps(const QString &path)
{
    QVector<QPair<qint64, qint64>> stamps;
    for (const QString &name : {path, path + QLatin1String(journalSuffixes[0]),
                                path + QLatin1String(journalSuffixes[1])}) {
        const QFileInfo info(name);
        stamps.append(info.exists()
                              ? qMakePair(info.size(), info.lastModified().toMSecsSinceEpoch())
                              : qMakePair(qint64(-1), qint64(-1)));
    }
    return stamps;
}

void removeCopy(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Copies the database with its rollback journal or write-ahead log, so that
// opening the copy brings it to the last committed state even while Zotero
// writes; a copy during which the files changed is made again.
bool copySnapshot(const QString &source, const QString &target, QString *error)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        removeCopy(target);
        const QVector<QPair<qint64, qint64>> before = fileStamps(source);
        if (!copyRegularFile(source, target, error))
            return false;
        bool complete = true;
        for (const char *suffix : journalSuffixes) {
            const QString journal = source + QLatin1String(suffix);
            if (QFileInfo::exists(journal)
                && !copyRegularFile(journal, target + QLatin1String(suffix), error)) {
                if (!QFileInfo(journal).isFile())
                    return false;
                complete = false;
            }
        }
        if (complete && fileStamps(source) == before)
            return true;
    }
    removeCopy(target);
    *error = QStringLiteral("the database kept changing while it was copied");
    return false;
}

// Keys and file names come from the file: they may name a single entry only.
bool isPlainName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
            && name != QLatin1String(".") && name != QLatin1String("..");
}

bool isInsideFolder(const QString &path, const QString &canonicalFolder)
{
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    return !canonicalFolder.isEmpty() && !canonicalPath.isEmpty()
            && canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'));
}

// Whether a file named "folder/name" right below a folder whose own path is
// known to lead inside stays inside: when neither the folder nor the file is
// a link, their real path is the known one with the two names added. Two
// look-ups instead of resolving every part of the path; anything else is
// resolved in full.
bool isPlainEntryInside(const QString &folder, const QString &path, const QString &canonicalFolder)
{
    if (canonicalFolder.isEmpty())
        return false;
    const QFileInfo folderInfo(folder);
    if (folderInfo.isSymLink() || !folderInfo.isDir())
        return isInsideFolder(path, canonicalFolder);
    const QFileInfo fileInfo(path);
    if (fileInfo.isSymLink() || !fileInfo.exists())
        return isInsideFolder(path, canonicalFolder);
    return true;
}

// Rows of (item, key, first, second), read in the table's own order, as
// (first, second) pairs per item in the order of their keys: the same rows in
// the same order as ordering by item and key over an index, without a look-up
// in the table for every row. Equal keys keep the table's order.
void readSortedPairs(SqlQuery *query, QHash<int, QVector<QPair<int, int>>> *rows)
{
    if (!query)
        return;
    struct Row
    {
        int item;
        int key;
        QPair<int, int> pair;
    };
    std::vector<Row> read;
    while (query->next()) {
        const SqliteQuery::RowLock lock(*query);
        read.push_back({query->intValue(0), query->intValue(1),
                        qMakePair(query->intValue(2), query->intValue(3))});
    }
    std::stable_sort(read.begin(), read.end(), [](const Row &a, const Row &b) {
        return a.item < b.item || (a.item == b.item && a.key < b.key);
    });
    for (auto row = read.cbegin(); row != read.cend();) {
        auto end = row;
        while (end != read.cend() && end->item == row->item)
            ++end;
        QVector<QPair<int, int>> &pairs = (*rows)[row->item];
        pairs.reserve(int(end - row));
        for (; row != end; ++row)
            pairs.append(row->pair);
    }
}

} // namespace ZoteroReader

ZoteroImportPlugin::ZoteroImportPlugin()
    : ImportPlugin(QStringLiteral("zotero"))
    , m_database(SqliteDatabase::create())
{
    setTitle(QObject::tr("Zotero Library"));
    setUrlPattern(QRegExp(QStringLiteral("zotero.sqlite"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

ZoteroImportPlugin::~ZoteroImportPlugin()
{
    closeDatabase();
}

int ZoteroImportPlugin::steps() const
{
    return 3;
}

QString ZoteroImportPlugin::readingMessage() const
{
    return QObject::tr("Reading the Zotero library...");
}

QList<Document::Pointer> ZoteroImportPlugin::importDocuments(ImportJob::Pointer job,
                                                             QIODevice *device)
{
    const CancelCallback cancel = [job] { return job && job->isCanceled(); };
    QList<Document::Pointer> documents;
    m_linkedItems.clear();
    // The documents alone are kept: the times the items were added are
    // not read.
    const QVector<DocumentZotero> records = readRecords(device, true, QDateTime(), cancel, false);
    documents.reserve(records.size());
    for (const DocumentZotero &record : records) {
        documents.append(record.document);
        if (job)
            job->setDocumentFolders(record.document, record.folders);
    }
    if (job) {
        for (const QString &warning : warnings())
            job->addWarning(warning);
        if (m_otherLibraryItems > 0) {
            job->setSummary(QT_TRANSLATE_NOOP("JobTracker",
                                              "%n item(s) of feeds and group libraries left out"),
                            m_otherLibraryItems);
            job->addWarning(QStringLiteral("%1 items of feeds and group libraries were left out")
                                    .arg(m_otherLibraryItems));
        }
    }
    return documents;
}

bool ZoteroImportPlugin::isDatabaseSupported(QIODevice *device)
{
    return getSchema(device) != UnsupportedSchema;
}

QVector<ZoteroLibrary::DocumentZotero>
ZoteroImportPlugin::openAndImportDocuments(const QString &sqlitePath, const QDateTime &addedSince,
                                           const CancelCallback &cancel)
{
    // Each sync run says afresh whether its reading succeeded: one failed
    // run must not stand for every later one.
    m_importSuccess = true;
    if (!RegularFile::isReadable(sqlitePath)) {
        LOG << "openAndImportDocuments: not a readable regular file:" << sqlitePath;
        m_importSuccess = false;
        return {};
    }
    // The copy is made by name: the check above only keeps a FIFO from
    // blocking the read.
    QFile file(sqlitePath);
    return openAndImportDocuments(ImportJob::Pointer(), &file, false, addedSince, cancel);
}

QVector<ZoteroLibrary::DocumentZotero>
ZoteroImportPlugin::openAndImportDocuments(ImportJob::Pointer job, QIODevice *device,
                                           bool closeWhenDone, const QDateTime &addedSince,
                                           const CancelCallback &cancel)
{
    Q_UNUSED(job)
    return readRecords(device, closeWhenDone, addedSince, cancel, true);
}

QVector<ZoteroLibrary::DocumentZotero>
ZoteroImportPlugin::readRecords(QIODevice *device, bool closeWhenDone, const QDateTime &addedSince,
                                const CancelCallback &cancel, bool withDatesAdded)
{
    if (!isDatabaseSupported(device)) {
        m_importSuccess = false;
        if (closeWhenDone)
            closeDatabase();
        return {};
    }
    const QDateTime since = addedSince.isValid() ? addedSince : QDateTime::fromSecsSinceEpoch(0);
    m_schema = getSchema(device);
    if (!openDatabase(device)) {
        m_importSuccess = false;
        return {};
    }
    {
        const std::lock_guard<std::mutex> locker(m_warningsMutex);
        m_warnings.clear();
    }
    prepareToReadDocuments();

    // The listed items first: while their records are made here, their
    // stored files are found, copied and hashed on the other cores (a
    // library's PDFs are most of a full read).
    QVector<QPair<int, QVariant>> listed;
    // Items Zotero wrote after the time count as well as those added after
    // it: its own sync brings items added earlier on another computer. Items
    // already linked are left out whenever they were added.
    const QString changedSince = m_hasClientDateModified
            ? QStringLiteral(" AND (items.dateAdded>:addedSince OR "
                             "items.clientDateModified>:addedSince)")
            : QStringLiteral(" AND items.dateAdded>:addedSince");
    const QString from = QLatin1String(isCurrent() ? ZoteroReader::itemsFromCurrent
                                                   : ZoteroReader::itemsFromLegacy);
    if (SqlQuery *listing
        = run(QStringLiteral("SELECT items.itemId,items.dateAdded") + from + regularItemsClause()
                      + changedSince + QStringLiteral(" ORDER BY items.dateAdded"),
              ":addedSince", since.toString(QLatin1String(ZoteroReader::dateFormat)))) {
        const int idColumn = SqliteUtils::columnIndex(listing, QStringLiteral("itemId"));
        const int addedColumn = SqliteUtils::columnIndex(listing, QStringLiteral("dateAdded"));
        while (listing->next()) {
            const int id = listing->intValue(idColumn);
            if (!m_linkedItems.contains(id))
                listed.append({id, listing->value(addedColumn)});
        }
    }
    m_latestChange = QDateTime();
    if (SqlQuery *latest = run(
                QStringLiteral("SELECT max(%1)").arg(m_hasClientDateModified
                                                             ? QStringLiteral("max(items.dateAdded,"
                                                                              "items.clientDateModified)")
                                                             : QStringLiteral("items.dateAdded"))
                + from + regularItemsClause())) {
        if (latest->next())
            m_latestChange = ZoteroReader::storedDateTime(latest->value(0));
        latest->reset();
    }
    m_otherLibraryItems = 0;
    if (!m_userLibraryClause.isEmpty()) {
        const QString others = regularItemsClause(false);
        if (SqlQuery *count = run(
                    QStringLiteral("SELECT count(*)") + from + others
                    + QStringLiteral(" AND items.libraryID NOT IN (SELECT libraryID FROM "
                                     "libraries WHERE type='user')"))) {
            if (count->next())
                m_otherLibraryItems = count->intValue(0);
            count->reset();
        }
        if (m_otherLibraryItems > 0)
            LOG << m_otherLibraryItems << "items of feeds and group libraries are left out";
    }
    readItemRows();
    prepareFileLookup();
    QVector<int> filed;
    for (const auto &item : qAsConst(listed)) {
        if (m_itemFiles.contains(item.first))
            filed.append(item.first);
    }
    // The stored files of the listed items are found, copied and hashed by
    // pool helpers while the records are read. This thread files what is
    // left once its records are done, so the filing ends even when the pool
    // is busy (a sync's read runs on the pool itself). The helpers only read
    // the tables, which stay as they are until the filing is over, and each
    // writes the files of its item into the item's own slot.
    QVector<QList<DocumentFile>> files(filed.size());
    QList<DocumentFile> *const fileSlots = files.data();
    const auto filing = SharedPoolWork::start(
            filed.size(), std::min(QThread::idealThreadCount(), int(filed.size())),
            [this, &filed, fileSlots](int item) { fileSlots[item] = getDocumentFiles(filed.at(item)); });

    QVector<DocumentZotero> records;
    records.reserve(listed.size());
    // The zone's rules are read once for the whole library.
    const LocalTimeConverter localTimes;
    QVector<QPair<Document::Pointer, int>> pendingFiles;
    m_pendingFiles = &pendingFiles;
    std::shared_ptr<SharedPoolWork> gathering;
    const auto canceled = [&] {
        if (!cancel || !cancel())
            return false;
        LOG << "Import canceled";
        m_pendingFiles = nullptr;
        // Items and files not started are left; the busy ones end first,
        // before the tables they read go.
        if (gathering)
            gathering->stop();
        filing->stop();
        if (closeWhenDone)
            closeDatabase();
        return true;
    };
    // Each item's values are gathered on the pool as well, this thread
    // joining in; they only read the tables, which are all read by now, and
    // each writes its own slot. The documents are made here, in the listed
    // order: making one takes the lock of the texts records share.
    prepareToGather();
    QVector<GatheredRecord> gathered(listed.size());
    GatheredRecord *const gatheredSlots = gathered.data();
    gathering = SharedPoolWork::start(
            listed.size(), std::min(QThread::idealThreadCount(), int(listed.size())),
            [this, &listed, gatheredSlots](int item) {
                gatheredSlots[item] = gatherRecord(listed.at(item).first);
            });
    if (!gathering->join(canceled))
        return {};
    for (int i = 0; i < listed.size(); ++i) {
        DocumentZotero record
                = makeRecord(std::move(gatheredSlots[i]), listed.at(i).first, localTimes);
        if (canceled())
            return {};
        if (withDatesAdded)
            record.dateAdded = ZoteroReader::storedDateTime(listed.at(i).second);
        records.append(std::move(record));
    }
    m_pendingFiles = nullptr;
    // A large library's files take long to copy and hash: a cancel is heard
    // while they are filed and waited for too.
    if (!filing->join(canceled))
        return {};
    // The records wait for their files in the order the files were asked for.
    // Each record is its own and nobody watches it yet: they take their
    // files (and look each file up once more) on the pool as well.
    Q_ASSERT(pendingFiles.size() == files.size());
    const int settings = std::min(pendingFiles.size(), files.size());
    SharedPoolWork::start(
            settings, std::min(QThread::idealThreadCount(), settings),
            [&pendingFiles, &files](int i) { pendingFiles.at(i).first->setFiles(files.at(i)); })
            ->join();
    if (closeWhenDone)
        closeDatabase();
    return records;
}

bool ZoteroImportPlugin::isOpen() const
{
    return m_database->isOpen();
}

void ZoteroImportPlugin::closeDatabase()
{
    if (!isOpen())
        return;
    // Every statement is finalised first: SQLite keeps a connection with
    // live statements open.
    m_statements.clear();
    m_database->close();
    ZoteroReader::removeCopy(m_tempPath);
    m_tempPath.clear();
    m_canonicalStorage.clear();
    m_downloadFolder.clear();
    m_collections.clear();
    m_collectionsRead = false;
    m_collectionPlaces.clear();
    m_depthWarned = false;
    m_baseFieldNames.clear();
    m_itemFields.clear();
    m_itemCreators.clear();
    m_itemCollections.clear();
    m_itemTags.clear();
    m_itemKeywords.clear();
    m_items.clear();
    m_itemNotes.clear();
    m_itemFiles.clear();
    m_attachmentUrls.clear();
    m_parentsWithAttachmentNotes.clear();
    m_itemRowsRead = false;
    m_itemModified.clear();
    m_itemModifiedRead = false;
}

Option<ZoteroLibrary::DocumentZotero> ZoteroImportPlugin::readDocument(int zoteroId,
                                                                       const QDateTime &since)
{
    if (!(since < modifiedDateTime(zoteroId)))
        return {};
    return readRecord(zoteroId, LocalTimeConverter());
}

QStringList ZoteroImportPlugin::listTopLevelFolders()
{
    QStringList folders;
    if (SqlQuery *query = run(QStringLiteral("SELECT collectionName FROM collections WHERE "
                                             "parentCollectionId IS NULL")
                              + m_userCollectionClause)) {
        while (query->next())
            folders.append(QLatin1String(ZoteroReader::folderPrefix) + query->value(0).toString());
    }
    return folders;
}

QSet<int> ZoteroImportPlugin::getAllZoteroIds()
{
    QSet<int> ids;
    if (SqlQuery *query = run(QStringLiteral("SELECT items.itemId")
                              + QLatin1String(isCurrent() ? ZoteroReader::itemsFromCurrent
                                                          : ZoteroReader::itemsFromLegacy)
                              + regularItemsClause())) {
        while (query->next())
            ids.insert(query->value(0).toInt());
    }
    return ids;
}

bool ZoteroImportPlugin::importSuccess() const
{
    return m_importSuccess;
}

void ZoteroImportPlugin::setLinkedItems(const QSet<int> &zoteroIds)
{
    m_linkedItems = zoteroIds;
}

QStringList ZoteroImportPlugin::warnings() const
{
    const std::lock_guard<std::mutex> locker(m_warningsMutex);
    return m_warnings;
}

void ZoteroImportPlugin::addWarning(const QString &warning) const
{
    LOG << warning;
    const std::lock_guard<std::mutex> locker(m_warningsMutex);
    if (!m_warnings.contains(warning))
        m_warnings.append(warning);
}

QString ZoteroImportPlugin::regularItemsClause(bool userLibraryOnly) const
{
    return isCurrent() ? QString::fromLatin1(ZoteroReader::regularCurrent)
                                 .arg(m_parentColumn,
                                      userLibraryOnly ? m_userLibraryClause : QString())
                       : QString::fromLatin1(ZoteroReader::regularLegacy).arg(m_parentColumn);
}

int ZoteroImportPlugin::getSchema(QIODevice *device)
{
    m_errorStatus = -2;
    if (!openDatabase(device))
        return UnsupportedSchema;
    m_errorStatus = -1;
    int version = 0;
    if (SqlQuery *query
        = run(QStringLiteral("SELECT version FROM Version WHERE schema = 'userdata'"))) {
        if (query->next()) {
            version = query->value(0).toInt();
            m_errorStatus = version;
        }
        query->reset();
    }
    if (version == 36)
        return LegacySchema;
    return version < 63 ? UnsupportedSchema : CurrentSchema;
}

int ZoteroImportPlugin::getErrorStatus() const
{
    return m_errorStatus;
}

bool ZoteroImportPlugin::openDatabase(QIODevice *device)
{
    m_values.clear();
    if (isOpen())
        return true;
    auto *file = qobject_cast<QFile *>(device);
    if (!file) {
        LOG << "openDatabase: invalid file";
        return false;
    }
    const QFileInfo source(file->fileName());
    m_zoteroDir = source.absoluteDir();
    const QString tempFolder = Locations::dataLocation() + QLatin1String("/temp");
    const bool folderMade = QDir().mkpath(tempFolder);
    {
        // Only the unique name is used: the copy does not overwrite a file.
        QTemporaryFile name(tempFolder + QLatin1String("/zoteroXXXXXX.sqlite"));
        if (name.open())
            m_tempPath = name.fileName();
    }
    QString copyError = file->errorString();
    if (!folderMade || m_tempPath.isEmpty()
        || !ZoteroReader::copySnapshot(source.absoluteFilePath(), m_tempPath, &copyError)) {
        LOG << "openDatabase: no success copying.  Error" << copyError;
        m_tempPath.clear();
        return false;
    }
    // Read-write on the private copy, so that SQLite can roll back a copied
    // journal or read a copied write-ahead log; the Zotero file is never
    // opened.
    if (!m_database->open(m_tempPath, SqliteDatabase::ReadWrite | SqliteDatabase::NoWriteAheadLog,
                          nullptr)
        || !passesQuickCheck()) {
        LOG << "openDatabase: the zotero.sqlite database could not be opened.";
        m_statements.clear();
        m_database->close();
        ZoteroReader::removeCopy(m_tempPath);
        m_tempPath.clear();
        return false;
    }
    m_parentColumn = tableHasColumn(QStringLiteral("itemNotes"), QStringLiteral("parentItemID"))
            ? QStringLiteral("parentItemID")
            : QStringLiteral("sourceItemID");
    m_namesInCreators = tableHasColumn(QStringLiteral("creators"), QStringLiteral("lastName"));
    m_hasClientDateModified
            = tableHasColumn(QStringLiteral("items"), QStringLiteral("clientDateModified"));
    // Zotero 5 and later keep feeds and group libraries in the same tables:
    // only the user library's items and collections are read.
    const bool withLibraries = tableHasColumn(QStringLiteral("libraries"), QStringLiteral("type"));
    m_userLibraryClause = withLibraries ? QStringLiteral(" AND items.libraryID IN (SELECT libraryID "
                                                         "FROM libraries WHERE type='user')")
                                        : QString();
    m_userCollectionClause = withLibraries
            ? QStringLiteral(" AND libraryID IN (SELECT libraryID FROM libraries WHERE "
                             "type='user')")
            : QString();
    m_baseAttachmentFolder = findBaseAttachmentFolder(m_zoteroDir);
    return true;
}

bool ZoteroImportPlugin::passesQuickCheck()
{
    SqlQuery query(m_database, nullptr);
    query.setAssertOnErrors(false);
    return query.exec(QStringLiteral("PRAGMA quick_check")) && query.next()
            && query.value(0).toString() == QLatin1String("ok");
}

bool ZoteroImportPlugin::tableHasColumn(const QString &table, const QString &column)
{
    SqlQuery query(m_database, nullptr);
    query.setAssertOnErrors(false);
    if (!query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
        return false;
    while (query.next()) {
        if (query.value(1).toString().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

SqlQuery *ZoteroImportPlugin::run(const QString &sql, const char *name, const QVariant &value)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto query = std::make_unique<SqlQuery>(m_database, nullptr);
        query->setAssertOnErrors(false);
        // A statement that does not prepare is logged once and stays null.
        if (!query->prepare(sql))
            query.reset();
        found = m_statements.emplace(sql, std::move(query)).first;
    }
    SqlQuery *query = found->second.get();
    if (!query)
        return nullptr;
    if (name)
        query->bindValue(name, value);
    return query->exec() ? query : nullptr;
}

void ZoteroImportPlugin::prepareToReadDocuments()
{
    if (SqlQuery *query = run(QStringLiteral("SELECT typeName,itemTypeID FROM itemTypes"))) {
        while (query->next())
            m_itemTypeNames.insert(query->value(1).toInt(), query->value(0).toString());
    }
    if (SqlQuery *query = run(QStringLiteral("SELECT fieldID,fieldName FROM fields"))) {
        while (query->next())
            m_fieldNames.insert(query->value(0).toInt(), query->value(1).toString());
    }
    // Zotero keeps many values under type-specific names (a book section's
    // bookTitle, a case's caseName) and maps each to its base field in the
    // database itself; the combined table also holds the mappings of fields
    // a newer schema added.
    m_baseFieldNames.clear();
    const QString mappings
            = tableHasColumn(QStringLiteral("baseFieldMappingsCombined"),
                             QStringLiteral("baseFieldID"))
            ? QStringLiteral("baseFieldMappingsCombined")
            : tableHasColumn(QStringLiteral("baseFieldMappings"), QStringLiteral("baseFieldID"))
                    ? QStringLiteral("baseFieldMappings")
                    : QString();
    if (!mappings.isEmpty()) {
        if (SqlQuery *query
            = run(QStringLiteral("SELECT itemTypeID,fieldID,baseFieldID FROM %1").arg(mappings))) {
            while (query->next()) {
                const QString base = m_fieldNames.value(query->intValue(2));
                if (!base.isEmpty())
                    m_baseFieldNames.insert(
                            (quint64(quint32(query->intValue(0))) << 32) | quint32(query->intValue(1)),
                            base);
            }
        }
    }
    const bool withData = isCurrent() && !m_namesInCreators;
    if (SqlQuery *query = run(QLatin1String(withData ? ZoteroReader::creatorsWithData
                                                     : ZoteroReader::creatorsPlain))) {
        while (query->next())
            m_creatorNames.insert(
                    query->value(0).toInt(),
                    nameParts(query->value(1).toString(), query->value(2).toString()));
    }
    if (SqlQuery *query
        = run(QStringLiteral("SELECT creatorTypeID,creatorType FROM creatorTypes"))) {
        while (query->next())
            m_creatorTypeNames.insert(query->value(0).toInt(), query->value(1).toString());
    }
    if (SqlQuery *query = run(QLatin1String(isCurrent() ? ZoteroReader::attachmentKeysCurrent
                                                        : ZoteroReader::attachmentKeysLegacy))) {
        while (query->next())
            m_attachmentKeys.insert(query->value(0).toInt(), query->value(1).toString());
    }
}

const QHash<int, QString> &ZoteroImportPlugin::valueIdToValue()
{
    if (m_values.isEmpty()) {
        if (SqlQuery *query = run(QStringLiteral("SELECT valueID,value FROM itemDataValues"))) {
            while (query->next())
                m_values.insert(query->intValue(0), query->stringValue(1));
        }
    }
    return m_values;
}

ZoteroLibrary::DocumentZotero ZoteroImportPlugin::readRecord(int zoteroId,
                                                             const LocalTimeConverter &localTimes)
{
    prepareToGather();
    return makeRecord(gatherRecord(zoteroId), zoteroId, localTimes);
}

void ZoteroImportPlugin::prepareToGather()
{
    readItemRows();
    valueIdToValue();
    readCollections();
}

ZoteroImportPlugin::GatheredRecord ZoteroImportPlugin::gatherRecord(int zoteroId)
{
    GatheredRecord gathered;
    ZoteroNewRecordFields fields;
    fields.set(DocumentEnums::ImporterField, QVariant::fromValue(DocumentEnums::ZoteroImporter));

    const QHash<int, QString> &values = m_values;
    const auto item = m_items.constFind(zoteroId);
    const int itemTypeId = item != m_items.constEnd() ? item.value().second : 0;
    const QString itemTypeName = m_itemTypeNames.value(itemTypeId);
    // A damaged row loses only what it holds, and says so; the item stays.
    if (item != m_items.constEnd() && !m_itemTypeNames.contains(itemTypeId))
        addWarning(QStringLiteral("Zotero item %1 has an item type the database does not list "
                                  "(%2); it is imported as a document.")
                           .arg(zoteroId)
                           .arg(itemTypeId));
    const auto pairs = m_itemFields.constFind(zoteroId);
    QString extra;
    if (pairs != m_itemFields.constEnd()) {
        static const QString extraName = QStringLiteral("extra");
        for (const auto &pair : pairs.value()) {
            const QString name = m_fieldNames.value(pair.first);
            if (!values.contains(pair.second))
                addWarning(QStringLiteral("Zotero item %1: the value of its field %2 is missing.")
                                   .arg(zoteroId)
                                   .arg(name.isEmpty() ? QString::number(pair.first) : name));
            if (name == extraName) {
                extra = values.value(pair.second);
                continue;
            }
            ZoteroFieldRules::apply(fields, name, values.value(pair.second),
                                    ZoteroItemMapping::DateForm::Stored,
                                    baseFieldName(itemTypeId, pair.first),
                                    ZoteroFieldRules::Source::Field, itemTypeName);
        }
        ZoteroFieldRules::applyExtra(fields, extra, itemTypeName);
    }

    QStringList collectionTags;
    getDocumentCollections(zoteroId, &gathered.folders, &collectionTags);

    DocumentContributors people = getDocumentContributors(zoteroId);
    fields.set(DocumentEnums::AuthorsField, QVariant::fromValue(std::move(people.authors)));
    fields.set(DocumentEnums::TranslatorsField, QVariant::fromValue(std::move(people.translators)));
    fields.set(DocumentEnums::EditorsField, QVariant::fromValue(std::move(people.editors)));

    if (item != m_items.constEnd()) {
        // Zotero writes UTC; the record holds local time.
        const QDateTime added = ZoteroReader::storedDateTime(item.value().first, Qt::UTC);
        if (added.isValid()) {
            gathered.addedMsecs = added.toMSecsSinceEpoch();
            gathered.addedIndex = int(fields.values().size());
            fields.set(DocumentEnums::AddedField, QVariant());
        }
        fields.set(DocumentEnums::TypeField,
                   QVariant::fromValue(ZoteroItemMapping::documentType(itemTypeName, extra,
                                                                       Qt::CaseSensitive)));
    }

    QString note = getDocumentNote(zoteroId);
    appendNotePart(&note, getAttachmentsNote(zoteroId));
    fields.set(DocumentEnums::NoteField, note);

    QList<QUrl> &urls = fields.urls();
    const auto attachmentUrls = m_attachmentUrls.constFind(zoteroId);
    if (attachmentUrls != m_attachmentUrls.constEnd()) {
        for (const QString &url : attachmentUrls.value())
            urls.append(QUrl(url, QUrl::TolerantMode));
    }

    // The lists go in with the other values, as their setters would keep
    // them: the record is made in one pass, with one allocation of its
    // table and one lock of the texts records share.
    fields.set(DocumentEnums::TagsField,
               DocumentListValues::sortedTagsWithoutDuplicates(m_itemTags.value(zoteroId)
                                                               + collectionTags));
    const auto keywords = m_itemKeywords.constFind(zoteroId);
    if (keywords != m_itemKeywords.constEnd())
        fields.set(DocumentEnums::KeywordsField,
                   DocumentListValues::sortedTagsWithoutDuplicates(keywords.value()));
    fields.set(DocumentEnums::UrlsField,
               QVariant::fromValue(DocumentListValues::urlsWithoutDuplicates(urls)));
    gathered.values = std::move(fields.values());
    return gathered;
}

ZoteroLibrary::DocumentZotero ZoteroImportPlugin::makeRecord(GatheredRecord gathered, int zoteroId,
                                                             const LocalTimeConverter &localTimes)
{
    std::vector<std::pair<DocumentEnums::Field, QVariant>> &values = gathered.values;
    if (gathered.addedIndex >= 0)
        values[size_t(gathered.addedIndex)].second
                = localTimes.fromMSecsSinceEpoch(gathered.addedMsecs);
    const Document::Pointer document = Document::create(QString(), std::move(values));

    if (!m_pendingFiles) {
        prepareFileLookup();
        document->setFiles(getDocumentFiles(zoteroId));
    } else if (m_itemFiles.contains(zoteroId)) {
        m_pendingFiles->append({document, zoteroId});
    }

    DocumentZotero record;
    record.document = document;
    record.zoteroId = zoteroId;
    record.folders = std::move(gathered.folders);
    return record;
}

void ZoteroImportPlugin::readCollections()
{
    if (m_collectionsRead)
        return;
    // The collections are few: read once per opening rather than one
    // statement per level of every item's paths.
    m_collectionsRead = true;
    if (SqlQuery *query = run(QStringLiteral(
                "SELECT collectionID,collectionName,parentCollectionID from collections"))) {
        while (query->next())
            m_collections.insert(query->value(0).toInt(),
                                 qMakePair(query->value(1).toString(), query->value(2).toInt()));
    }
}

void ZoteroImportPlugin::getDocumentCollections(int zoteroId, QStringList *folders,
                                                QStringList *tags)
{
    const auto collectionIds = m_itemCollections.constFind(zoteroId);
    if (collectionIds != m_itemCollections.constEnd()) {
        for (int collectionId : collectionIds.value()) {
            if (collectionId == 0)
                continue;
            const CollectionPlace place = collectionPlace(collectionId, zoteroId);
            folders->append(place.folder);
            if (!place.tag.isEmpty())
                tags->append(place.tag);
        }
    }
    if (folders->isEmpty())
        folders->append(libraryFolderName());
}

ZoteroImportPlugin::CollectionPlace ZoteroImportPlugin::collectionPlace(int collectionId,
                                                                        int zoteroId)
{
    const std::lock_guard<std::mutex> locker(m_collectionPlacesMutex);
    const auto known = m_collectionPlaces.constFind(collectionId);
    if (known != m_collectionPlaces.constEnd())
        return known.value();
    // The collections from this one up to the first whose place is known or
    // to the top, then their places made downwards, each from its parent's:
    // every collection's tag is built once, and a chain of any depth costs
    // no recursion. A chain of parents that comes back to a collection
    // already on it ends there; a missing collection gives an empty name.
    QVector<int> chain;
    QSet<int> seen;
    int id = collectionId;
    while (id != 0 && !m_collectionPlaces.contains(id) && !seen.contains(id)) {
        seen.insert(id);
        chain.append(id);
        id = m_collections.value(id).second;
    }
    if (id != 0 && seen.contains(id))
        LOG << "collection" << id << "is its own ancestor; the path of item" << zoteroId
            << "ends there";
    const CollectionPlace *parent = id != 0 && !seen.contains(id) ? &m_collectionPlaces[id] : nullptr;
    CollectionPlace place;
    for (int i = chain.size() - 1; i >= 0; --i) {
        const QString name = m_collections.value(chain.at(i)).first;
        if (!parent) {
            place.folder = QLatin1String(ZoteroReader::folderPrefix) + name;
            place.tag.clear();
            place.depth = 1;
        } else {
            place.folder = parent->folder;
            place.depth = parent->depth + 1;
            if (place.depth > maxCollectionDepth) {
                // Deeper levels share the tag of the deepest one kept.
                place.tag = parent->tag;
                if (!m_depthWarned) {
                    m_depthWarned = true;
                    addWarning(QStringLiteral("Zotero collections nested deeper than %1 levels "
                                              "(below \"%2\") are tagged as their ancestor at "
                                              "that depth")
                                       .arg(maxCollectionDepth)
                                       .arg(parent->folder));
                }
            } else if (place.depth == 2) {
                place.tag = QLatin1String("Folder - ") + name;
            } else {
                place.tag = parent->tag + QLatin1String(" - ") + name;
            }
        }
        parent = &*m_collectionPlaces.insert(chain.at(i), place);
    }
    return m_collectionPlaces.value(collectionId);
}

QString ZoteroImportPlugin::baseFieldName(int itemTypeId, int fieldId) const
{
    if (m_baseFieldNames.isEmpty())
        return QString();
    return m_baseFieldNames.value((quint64(quint32(itemTypeId)) << 32) | quint32(fieldId));
}

ZoteroImportPlugin::DocumentContributors ZoteroImportPlugin::getDocumentContributors(int zoteroId)
{
    DocumentContributors people;
    const QVector<QPair<int, int>> creators = m_itemCreators.value(zoteroId);
    for (const auto &creator : creators)
        addContributor(&people, m_creatorTypeNames.value(creator.second),
                       m_creatorNames.value(creator.first));
    people.authors = ImportJob::cleanListStringListField(people.authors);
    people.translators = ImportJob::cleanListStringListField(people.translators);
    people.editors = ImportJob::cleanListStringListField(people.editors);
    return people;
}

QList<DocumentFile> ZoteroImportPlugin::getDocumentFiles(int zoteroId)
{
    const auto attachments = m_itemFiles.constFind(zoteroId);
    if (attachments == m_itemFiles.constEnd())
        return {};
    QList<DocumentFile> files;
    for (const StoredAttachment &attachment : attachments.value()) {
        const QString key = m_attachmentKeys.value(attachment.id);
        const QString file = storedFile(key, attachment.path, attachment.linkMode);
        if (file.isEmpty())
            continue;
        RegularFile content(file);
        if (!openAttachmentFile(&content))
            continue;
        files.append(DocumentFile(Document::generateHash(&content), QUrl::fromLocalFile(file)));
    }
    return files;
}

void ZoteroImportPlugin::prepareFileLookup()
{
    // QDir fills its caches lazily: the workers get plain strings.
    m_storageRoot = m_zoteroDir.absolutePath() + QLatin1String("/storage");
    if (m_canonicalStorage.isEmpty())
        m_canonicalStorage = QFileInfo(m_storageRoot).canonicalFilePath();
    if (m_downloadFolder.isEmpty())
        m_downloadFolder = Locations::downloadLocation();
}

QString ZoteroImportPlugin::storedFile(const QString &key, const QString &storedPath, int linkMode)
{
    if (linkMode == 2)
        return getPosixPath(storedPath);
    const QString &storageRoot = m_storageRoot;
    if (!ZoteroReader::isPlainName(key)) {
        if (!key.isEmpty())
            LOG << "getDocumentFiles: an attachment with the storage key" << key << "is skipped";
        return QString();
    }
    const QString storageFolder = storageRoot + QLatin1Char('/') + key + QLatin1Char('/');
    QString path = storedPath;
    QString fileName;
    if (isCurrent()) {
        path.replace(QLatin1String("storage:"), storageFolder);
        fileName = QFileInfo(path).fileName();
    } else {
        fileName = QFileInfo(path).fileName();
        path = storageFolder + fileName;
    }
    if (!ZoteroReader::isPlainName(fileName))
        return QString();
    // Most files sit right in their key's folder: two plain names below the
    // storage folder.
    const bool inside = path == storageFolder + fileName
            ? ZoteroReader::isPlainEntryInside(storageFolder.chopped(1), path, m_canonicalStorage)
            : ZoteroReader::isInsideFolder(path, m_canonicalStorage);
    if (!inside) {
        // Missing files are skipped silently; a path that leads out of the
        // storage folder is worth a line.
        if (QFileInfo::exists(path))
            LOG << "getDocumentFiles: an attachment outside the storage folder is skipped:" << path;
        return QString();
    }
    const QDir downloads(m_downloadFolder);
    if (linkMode == 0) {
        const QString target = downloads.filePath(key + QLatin1Char('-') + fileName);
        // An existing copy stays: a second import points to it again.
        if (!QFileInfo::exists(target) && !copyAttachmentFile(path, target))
            return QString();
        return target;
    }
    // A stored web page: its folder holds all its files.
    const QDir sourceFolder = QFileInfo(path).absoluteDir();
    if (!ZoteroReader::isInsideFolder(sourceFolder.absolutePath(), m_canonicalStorage))
        return QString();
    const QString targetFolder = downloads.filePath(key);
    QDir().mkdir(targetFolder);
    const QStringList entries = sourceFolder.entryList(QDir::Files | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        const QString target = targetFolder + QLatin1Char('/') + entry;
        if (!QFileInfo::exists(target))
            copyAttachmentFile(sourceFolder.filePath(entry), target);
    }
    return targetFolder + QLatin1Char('/') + fileName;
}

bool ZoteroImportPlugin::openAttachmentFile(RegularFile *file) const
{
    switch (ZoteroReader::openRegularFile(file)) {
    case ZoteroReader::Opening::Opened:
        return true;
    case ZoteroReader::Opening::NotRegular:
        addWarning(QStringLiteral("The Zotero attachment %1 is not a regular file (a FIFO, "
                                  "device, socket or folder); it is skipped")
                           .arg(file->fileName()));
        return false;
    case ZoteroReader::Opening::Unreadable:
        break;
    }
    // Missing files are skipped silently, as Zotero shows them too.
    return false;
}

bool ZoteroImportPlugin::copyAttachmentFile(const QString &source, const QString &target) const
{
    RegularFile file(source);
    if (!openAttachmentFile(&file))
        return false;
    QString error;
    if (ZoteroReader::copyOpenFile(&file, target, &error))
        return true;
    LOG << "getDocumentFiles: the attachment" << source << "could not be copied:" << error;
    return false;
}

QString ZoteroImportPlugin::getDocumentNote(int zoteroId)
{
    QString text;
    const auto notes = m_itemNotes.constFind(zoteroId);
    if (notes != m_itemNotes.constEnd()) {
        for (const QString &note : notes.value())
            appendNotePart(&text, prepareNote(note));
    }
    return text;
}

QString ZoteroImportPlugin::getAttachmentsNote(int zoteroId)
{
    QString text;
    if (!m_parentsWithAttachmentNotes.contains(zoteroId))
        return text;
    const QString sql
            = QString::fromLatin1(ZoteroReader::attachmentNotes)
                      .arg(m_parentColumn,
                           isCurrent() ? QStringLiteral("title") : QStringLiteral("\"\" as title"));
    const std::lock_guard<std::mutex> locker(m_statementsMutex);
    if (SqlQuery *query = run(sql, ZoteroReader::itemIdName, zoteroId)) {
        const int pathColumn = SqliteUtils::columnIndex(query, QStringLiteral("path"));
        const int noteColumn = SqliteUtils::columnIndex(query, QStringLiteral("note"));
        while (query->next()) {
            const QVariant note = query->value(noteColumn);
            if (!note.isNull())
                appendNotePart(
                        &text,
                        attachmentNote(query->value(pathColumn).toString(), note.toString()));
        }
    }
    return text;
}

void ZoteroImportPlugin::readItemRows()
{
    if (m_itemRowsRead)
        return;
    // Each item's field values, people, collections and tags are read for
    // all items at once, grouped by item in the order the per-item
    // statements give them: four statements per read instead of four per
    // item.
    m_itemRowsRead = true;
    ZoteroReader::readSortedPairs(
            run(QStringLiteral(
                    "SELECT itemID,fieldID,fieldID,valueID FROM itemData ORDER BY rowid")),
            &m_itemFields);
    ZoteroReader::readSortedPairs(
            run(QStringLiteral("SELECT itemID,orderIndex,creatorID,"
                               "creatorTypeID FROM itemCreators ORDER BY rowid")),
            &m_itemCreators);
    // In the table's order, which is the order of the rows of each item.
    if (SqlQuery *query
        = run(QStringLiteral("SELECT itemID,collectionID FROM collectionItems ORDER BY rowid"))) {
        while (query->next())
            m_itemCollections[query->intValue(0)].append(query->intValue(1));
    }
    // A library has few tags on many items: each name is read and cleaned
    // once, and the items share it. A tag id without a name gives none.
    QHash<int, QString> tagNames;
    if (SqlQuery *query
        = run(QStringLiteral("SELECT tagID,%1 FROM tags")
                      .arg(isCurrent() ? QStringLiteral("name") : QStringLiteral("tag")))) {
        while (query->next())
            tagNames.insert(query->intValue(0), cleanTag(query->stringValue(1)));
    }
    // Zotero 5 and later mark the tags it added itself (type 1): keywords,
    // as the export sends keywords.
    const bool withTypes = tableHasColumn(QStringLiteral("itemTags"), QStringLiteral("type"));
    if (SqlQuery *query = run(withTypes ? QStringLiteral("SELECT itemID,tagID,type FROM itemTags")
                                        : QStringLiteral("SELECT itemID,tagID,0 FROM itemTags"))) {
        while (query->next()) {
            const QString name = tagNames.value(query->intValue(1));
            if (!name.isEmpty())
                (query->intValue(2) == 1 ? m_itemKeywords : m_itemTags)[query->intValue(0)].append(
                        name);
        }
    }
    if (SqlQuery *query = run(QStringLiteral("SELECT itemID,dateAdded,itemTypeID FROM items"))) {
        while (query->next())
            m_items.insert(query->intValue(0),
                           qMakePair(query->value(1), query->value(2).toInt()));
    }
    // The child notes, attachments and attachment links: the statements
    // each item ran, run once for all parents.
    const char *notesForm = m_parentColumn == QLatin1String("parentItemID")
            ? ZoteroReader::childNotesOfNotes
            : ZoteroReader::childNotes;
    if (SqlQuery *query = run(QString::fromLatin1(notesForm).arg(m_parentColumn))) {
        while (query->next())
            m_itemNotes[query->intValue(0)].append(query->value(1).toString());
    }
    for (const char *form : {ZoteroReader::files, ZoteroReader::standaloneFiles}) {
        // A standalone PDF is its own document's file.
        if (SqlQuery *query = run(QString::fromLatin1(form).arg(m_parentColumn))) {
            while (query->next())
                m_itemFiles[query->intValue(0)].append({query->value(1).toInt(),
                                                        query->value(2).toInt(),
                                                        query->value(3).toString()});
        }
    }
    if (SqlQuery *query
        = run(QString::fromLatin1(ZoteroReader::attachmentUrls).arg(m_parentColumn))) {
        while (query->next())
            m_attachmentUrls[query->intValue(0)].append(query->value(1).toString());
    }
    if (SqlQuery *query = run(
                QString::fromLatin1(ZoteroReader::parentsWithAttachmentNotes).arg(m_parentColumn))) {
        while (query->next())
            m_parentsWithAttachmentNotes.insert(query->intValue(0));
    }
}

QDateTime ZoteroImportPlugin::modifiedDateTime(int zoteroId)
{
    if (!m_itemModifiedRead) {
        m_itemModifiedRead = true;
        // Zotero moves an item's clientDateModified on every change it makes
        // on this computer (a collection it was dragged into among them),
        // and its dateModified on edits only; a new child note or attachment
        // changes neither of the parent's. The latest of them all counts;
        // the stored texts compare in time order.
        const QString own = m_hasClientDateModified
                ? QStringLiteral("max(dateModified,clientDateModified)")
                : QStringLiteral("dateModified");
        if (SqlQuery *query = run(QStringLiteral("SELECT itemID,%1 FROM items").arg(own))) {
            while (query->next())
                m_itemModified.insert(query->value(0).toInt(), query->value(1).toString());
        }
        for (const char *children : {"itemNotes", "itemAttachments"}) {
            if (SqlQuery *query = run(
                        QStringLiteral("SELECT %1.%2,max(items.dateAdded,%3) FROM %1 JOIN items ON "
                                       "%1.itemID=items.itemID WHERE %1.%2 IS NOT NULL")
                                .arg(QLatin1String(children), m_parentColumn,
                                     m_hasClientDateModified
                                             ? QStringLiteral("items.dateModified,"
                                                              "items.clientDateModified")
                                             : QStringLiteral("items.dateModified")))) {
                while (query->next()) {
                    const QString stamp = query->value(1).toString();
                    QString &latest = m_itemModified[query->intValue(0)];
                    if (stamp > latest)
                        latest = stamp;
                }
            }
        }
    }
    const auto found = m_itemModified.constFind(zoteroId);
    // Compared as UTC: the same instant as in local time, without the
    // conversion for every item.
    return found == m_itemModified.constEnd()
            ? QDateTime()
            : ZoteroReader::storedDateTime(found.value(), Qt::UTC);
}

const QHash<QString, DocumentEnums::Type> &ZoteroImportPlugin::zoteroToDocumentType()
{
    return ZoteroItemMapping::typeTable();
}

const QHash<QString, DocumentEnums::Field> &ZoteroImportPlugin::zoteroToDocumentField()
{
    return ZoteroItemMapping::fieldTable();
}

DocumentEnums::Type ZoteroImportPlugin::documentType(const QString &zoteroTypeName)
{
    return ZoteroItemMapping::documentType(zoteroTypeName);
}

void ZoteroImportPlugin::applyFieldValue(const Document::Pointer &document,
                                         const QString &fieldName, const QString &value)
{
    ZoteroRecordFields fields(document);
    ZoteroFieldRules::apply(fields, fieldName, value, ZoteroItemMapping::DateForm::Stored);
}

QStringList ZoteroImportPlugin::nameParts(const QString &firstName, const QString &lastName)
{
    QString given = firstName;
    given.replace(QLatin1Char(','), QLatin1Char(' '));
    QStringList parts = given.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    parts.append(lastName);
    return parts;
}

void ZoteroImportPlugin::addContributor(DocumentContributors *contributors,
                                        const QString &creatorType, const QStringList &person)
{
    switch (ZoteroItemMapping::peopleField(creatorType)) {
    case DocumentEnums::TranslatorsField:
        contributors->translators.append(person);
        break;
    case DocumentEnums::EditorsField:
        contributors->editors.append(person);
        break;
    default:
        contributors->authors.append(person);
        break;
    }
}

void ZoteroImportPlugin::foldersAndTags(const QList<QStringList> &paths, QStringList *folders,
                                        QStringList *tags)
{
    for (const QStringList &path : paths) {
        if (path.isEmpty())
            continue;
        folders->append(QLatin1String(ZoteroReader::folderPrefix) + path.first());
        if (path.size() > 1)
            tags->append(QLatin1String("Folder - ") + path.mid(1).join(QLatin1String(" - ")));
    }
    if (folders->isEmpty())
        folders->append(libraryFolderName());
}

QString ZoteroImportPlugin::cleanTag(const QString &tag)
{
    QString cleaned = tag;
    cleaned.replace(QLatin1Char(','), QLatin1Char('-'));
    cleaned.replace(QLatin1Char(';'), QLatin1Char('-'));
    return cleaned;
}

QString ZoteroImportPlugin::prepareNote(QString note)
{
    // One fixed order, so that a note converts the same way in every run:
    // a heading's "<p>" and a list item's line feed are taken by the rules
    // after the ones that make them.
    static const QRegularExpression headingEnd(QStringLiteral("</h[0-6]>"));
    static const QRegularExpression headingStart(QStringLiteral("<h[0-6]>"));
    // Most notes have no headings: the expressions run only where one may be.
    if (note.contains(QLatin1String("</h")))
        note.replace(headingEnd, QStringLiteral("</b></p>"));
    if (note.contains(QLatin1String("<h")))
        note.replace(headingStart, QStringLiteral("<p><b>"));
    static const std::pair<const char *, const char *> literalRules[] = {
            {"<li>", "* "},
            {"</li>\n", "<m:linebreak/>"},
            {"</li>", "<m:linebreak/>"},
            {"<ul>", ""},
            {"</ul>", ""},
            {"<ol>", ""},
            {"</ol>", ""},
            {"<br>", "<m:linebreak/>"},
            {"<p>", "<m:linebreak/>"},
            {"<div class=\"zotero-note znv1\">", ""},
            {"</div>", ""},
    };
    // A removal can join the text around it into its pattern again ("<u<ul>l>"):
    // each rule runs until the text stays the same. Every round of a removal
    // shortens the text, and no other replacement makes its own pattern.
    for (const auto &rule : literalRules) {
        const QLatin1String pattern(rule.first);
        while (note.contains(pattern))
            note.replace(pattern, QLatin1String(rule.second));
    }
    const int paragraphEnd = note.indexOf(QLatin1String("</p>"));
    if (paragraphEnd >= 0)
        note.replace(paragraphEnd, 4, QStringLiteral("<m:linebreak/>"));
    return note;
}

void ZoteroImportPlugin::appendNotePart(QString *gathered, const QString &part)
{
    if (part.isEmpty())
        return;
    if (!gathered->isEmpty())
        gathered->append(QLatin1String("<m:linebreak/>----------<m:linebreak/>"));
    gathered->append(part);
}

QString ZoteroImportPlugin::attachmentNote(const QString &path, const QString &note)
{
    QString shownPath = path;
    shownPath.remove(QLatin1String("storage:"));
    return QLatin1String("<m:bold>") + shownPath + QLatin1String("<m:linebreak/></m:bold>")
            + prepareNote(note);
}
