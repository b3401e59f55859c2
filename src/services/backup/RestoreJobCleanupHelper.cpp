#include "RestoreJobCleanupHelper.h"

#include <algorithm>
#include <functional>

#include <QDir>
#include <QFileInfo>
#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QVector>

#include <qplatformdefs.h>
#include <unistd.h>

#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"
#include "libCorvanta/RegularFile.h"
#include "shared/utils/SecureHash.h"

namespace {

// Tables some libraries lack: a failure here is logged by the database
// layer and the clean-up goes on.
void restoreCleanupPerTable(const SqliteDatabase::Pointer &database, const QString &statement,
                            const QStringList &tables)
{
    for (const QString &table : tables) {
        SqliteQuery query(database);
        query.exec(statement.arg(table));
    }
}

// A setting that names an account, a key, a server or a place on disk, by
// its key or its value: the file's word on any of these is nobody's.
bool restoreCleanupIsForeignSetting(const QString &key, const QString &value)
{
    static const QRegularExpression naming(
            QStringLiteral("server|proxy|oauth|token|secret|password|key|user|account|owner|"
                           "session|path|folder|location|dir|url|host|port|email|debug"),
            QRegularExpression::CaseInsensitiveOption);
    return key.contains(naming) || value.contains(QLatin1String("://"))
            || value.startsWith(QLatin1Char('/')) || value.startsWith(QLatin1Char('~'))
            || value.contains(QLatin1Char('\\'));
}

// The path with its links resolved, as far as it exists, as the system
// resolves it when the path is opened: a link is followed before the ".."
// after it, so "link/.." is the folder the link's target lies in.
QString restoreCleanupResolved(const QString &path)
{
    if (path.isEmpty())
        return QString();
    QString existing
            = QDir::isRelativePath(path) ? QDir::currentPath() + QLatin1Char('/') + path : path;
    QString rest;
    for (;;) {
        const QString canonical = QFileInfo(existing).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        if (slash <= 0)
            return QDir::cleanPath(QLatin1Char('/') + existing.mid(slash + 1) + rest);
        rest = existing.mid(slash) + rest;
        existing.truncate(slash);
    }
}

// The folders this account's library keeps its files in.
QStringList restoreCleanupLibraryFolders()
{
    QStringList folders {Locations::dataLocation(), Locations::downloadLocation()};
    folders.append(Settings::global()->value(Settings::Organiser_OrganiserLocation).toString());
    QStringList resolved;
    for (const QString &folder : qAsConst(folders)) {
        if (!folder.isEmpty())
            resolved.append(restoreCleanupResolved(folder));
    }
    return resolved;
}

// The path of the file a stored file URL names, as the library reads it;
// empty for anything but a local file.
QString restoreCleanupLocalPath(const QByteArray &storedUrl)
{
    const QUrl url = QUrl::fromEncoded(storedUrl);
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

// Resolves the places of many rows, each folder once: a library's files
// share a few folders, and resolving walks every part of a path.
class RestoreCleanupResolver
{
public:
    QString resolved(const QByteArray &storedUrl)
    {
        auto found = m_places.constFind(storedUrl);
        if (found == m_places.constEnd())
            found = m_places.insert(storedUrl, resolve(restoreCleanupLocalPath(storedUrl)));
        return *found;
    }

private:
    QString resolve(const QString &path)
    {
        const int slash = path.lastIndexOf(QLatin1Char('/'));
        const QString name = path.mid(slash + 1);
        if (slash <= 0 || QDir::isRelativePath(path) || name.isEmpty() || name == QLatin1String(".")
            || name == QLatin1String(".."))
            return restoreCleanupResolved(path);
        const QString folder = path.left(slash);
        auto found = m_folders.constFind(folder);
        if (found == m_folders.constEnd())
            found = m_folders.insert(folder, restoreCleanupResolved(folder));
        const QString place = found->endsWith(QLatin1Char('/')) ? *found + name
                                                                : *found + QLatin1Char('/') + name;
        QT_STATBUF status;
        if (QT_LSTAT(QFile::encodeName(place).constData(), &status) == 0 && S_ISLNK(status.st_mode))
            return restoreCleanupResolved(place);
        return place;
    }

    QHash<QByteArray, QString> m_places;
    QHash<QString, QString> m_folders;
};

// Whether a path, links resolved, lies inside one of the folders; a link
// inside that leads out counts as outside.
bool restoreCleanupIsInside(const QString &path, const QStringList &folders)
{
    for (const QString &folder : folders) {
        if (!path.isEmpty() && path.startsWith(folder + QLatin1Char('/')))
            return true;
    }
    return false;
}

// Whether the stored URL names a regular file whose content has the digest
// the row records. Only who has read the file knows its digest, so a library
// made elsewhere brings in no file of this disk it did not know already,
// while the user's own library keeps the files they attached from anywhere.
// Each file is read once, however many rows or links name it, and none past
// the largest attachment a library holds: the rows record no size, and a
// forged row could name any disk's worth.
//
// What is read in all is what the user's own files hold. A file the user
// owns, written out whole, is read however many there are: the files
// attached where they lie may run to many GiB, and each is theirs to keep.
// Any other file (another account's, the system's, or one mostly holes, as
// no attachment is written) is read only within a small budget, smallest
// first: a forged row can name every public file of the machine, or one
// sparse file under many names, and the user seldom attaches a file that is
// not theirs.
class RestoreCleanupContentCheck
{
public:
    // Over four times the service's limit on an attachment (250 MB).
    static const qint64 maxFileBytes = 1024 * 1024 * 1024;
    // What files not the user's own may take, in bytes and in files.
    static const qint64 othersBudgetBytes = 64 * 1024 * 1024;
    static const int othersBudgetFiles = 1000;

    // Notes the file at the path, links resolved, reading nothing.
    void consider(const QString &canonical, const QString &hash)
    {
        if (canonical.isEmpty() || !SecureHash::isValidSha1(hash) || m_nodes.contains(canonical))
            return;
        QT_STATBUF status;
        if (QT_STAT(QFile::encodeName(canonical).constData(), &status) != 0
            || !S_ISREG(status.st_mode))
            return;
        const Node node {quint64(status.st_dev), quint64(status.st_ino)};
        m_nodes.insert(canonical, node);
        if (!m_files.contains(node))
            m_files.insert(node, File {canonical, qint64(status.st_size), isOwn(status), QString()});
    }

    // Reads each file noted once: the user's own up to the bound of one
    // file, the others within their budget.
    void read()
    {
        QVector<QHash<Node, File>::iterator> others;
        for (auto file = m_files.begin(); file != m_files.end(); ++file) {
            if (file->size > maxFileBytes)
                ++m_passedOver;
            else if (file->own)
                file->digest = digest(file.key(), *file);
            else
                others.append(file);
        }
        std::sort(others.begin(), others.end(),
                  [](const QHash<Node, File>::iterator &a, const QHash<Node, File>::iterator &b) {
                      return a->size < b->size;
                  });
        qint64 bytes = 0;
        int files = 0;
        for (const auto &file : qAsConst(others)) {
            if (files == othersBudgetFiles || file->size > othersBudgetBytes - bytes) {
                ++m_passedOverOthers;
                continue;
            }
            bytes += file->size;
            ++files;
            file->digest = digest(file.key(), *file);
        }
    }

    bool holds(const QString &canonical, const QString &hash) const
    {
        const auto node = m_nodes.constFind(canonical);
        if (node == m_nodes.constEnd())
            return false;
        const QString &digest = m_files[*node].digest;
        return !digest.isEmpty() && digest.compare(hash, Qt::CaseInsensitive) == 0;
    }

    // The files left unread for their size.
    int passedOver() const { return m_passedOver; }
    // The files not the user's own left unread past their budget.
    int passedOverOthers() const { return m_passedOverOthers; }

private:
    using Node = QPair<quint64, quint64>;
    struct File
    {
        QString path;
        qint64 size;
        bool own;
        QString digest;
    };

    // Owned by whoever runs the restore and written out whole; a file
    // system that packs small files may hold a little less than the size.
    static bool isOwn(const QT_STATBUF &status)
    {
        const qint64 size = qint64(status.st_size);
        const qint64 held = qint64(status.st_blocks) * 512;
        const bool holed = size > holeSlackBytes && held < size / 2;
        return status.st_uid == ::geteuid() && !holed;
    }
    static const qint64 holeSlackBytes = 1024 * 1024;

    // The digest of the file noted, read through the descriptor checked to
    // be that file still and no further than the size noted.
    static QString digest(const Node &node, const File &file)
    {
        RegularFile device(file.path);
        if (!device.open(QIODevice::ReadOnly))
            return QString();
        QT_STATBUF status;
        if (QT_FSTAT(device.handle(), &status) != 0 || quint64(status.st_dev) != node.first
            || quint64(status.st_ino) != node.second)
            return QString();
        QCryptographicHash digest(QCryptographicHash::Sha1);
        char buffer[65536];
        qint64 left = file.size + 1;
        for (;;) {
            const qint64 n = device.read(buffer, qMin<qint64>(sizeof(buffer), left));
            if (n < 0)
                return QString();
            if (n == 0)
                break;
            digest.addData(buffer, int(n));
            left -= n;
            // Grown since it was noted: not the file that was counted.
            if (left == 0)
                return QString();
        }
        return QString::fromLatin1(digest.result().toHex());
    }

    QHash<QString, Node> m_nodes;
    QHash<Node, File> m_files;
    int m_passedOver = 0;
    int m_passedOverOthers = 0;
};

// The row ids of the rows of the table for which the test given their two
// columns fails.
QVector<qint64>
restoreCleanupFailing(ExceptionSqlQuery &query, const QString &table, const QString &columns,
                      const std::function<bool(const QVariant &, const QVariant &)> &keeps)
{
    QVector<qint64> failing;
    query.exec(QStringLiteral("SELECT rowid, %1 FROM %2").arg(columns, table));
    while (query.next()) {
        if (!keeps(query.value(1), query.value(2)))
            failing.append(query.value(0).toLongLong());
    }
    query.finish();
    return failing;
}

// Deletes the rows of the table for which the test fails; the count deleted,
// or -1 when such rows remain. Rows are named by their row id, as a key
// stored as bytes does not equal the same key as text; a table whose own
// column takes the row id's name is read again to be sure.
int restoreCleanupKeepOnly(ExceptionSqlQuery &query, const QString &table, const QString &columns,
                           const std::function<bool(const QVariant &, const QVariant &)> &keeps)
{
    const QVector<qint64> dropped = restoreCleanupFailing(query, table, columns, keeps);
    if (!dropped.isEmpty())
        query.prepare(QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(table));
    for (const qint64 row : dropped) {
        query.bindValue(0, row);
        query.exec();
    }
    if (!dropped.isEmpty() && !restoreCleanupFailing(query, table, columns, keeps).isEmpty()) {
        LOG << "Rows of" << table << "of the restored library could not be dropped";
        return -1;
    }
    return dropped.size();
}

// The tables and views a statement naming the name reads, as type and
// name: names are matched whatever their letters' case.
QList<QPair<QString, QString>> restoreCleanupNamed(ExceptionSqlQuery &query, const QString &name)
{
    QList<QPair<QString, QString>> found;
    query.prepare(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name = ? "
                                 "COLLATE NOCASE AND type IN ('table', 'view')"));
    query.bindValue(0, name);
    query.exec();
    while (query.next())
        found.append(qMakePair(query.value(0).toString(), query.value(1).toString()));
    query.finish();
    return found;
}

// A name as an SQL identifier, whatever it holds.
QString restoreCleanupQuoted(QString name)
{
    return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\""))
            + QLatin1Char('"');
}

int restoreCleanupDropAll(ExceptionSqlQuery &query, const QString &name)
{
    const QList<QPair<QString, QString>> found = restoreCleanupNamed(query, name);
    for (const auto &object : found) {
        query.exec(QStringLiteral("DROP %1 %2")
                           .arg(object.first == QLatin1String("view") ? QStringLiteral("VIEW")
                                                                      : QStringLiteral("TABLE"),
                                restoreCleanupQuoted(object.second)));
    }
    return found.size();
}

// The library's schema has no triggers; one a library brings would run with
// this program's own statements from then on.
void restoreCleanupDropTriggers(ExceptionSqlQuery &query)
{
    QStringList triggers;
    query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger'"));
    while (query.next())
        triggers.append(query.value(0).toString());
    query.finish();
    for (const QString &trigger : qAsConst(triggers))
        query.exec(QStringLiteral("DROP TRIGGER %1").arg(restoreCleanupQuoted(trigger)));
}

} // namespace

bool RestoreJobCleanupHelper::dropForeignRows(ExceptionSqlQuery &query,
                                              const QSet<QString> &linkedHere)
{
    // The library's own tables; a view in the place of one would give
    // whatever rows it computes when read.
    for (const QString &table : {QStringLiteral("Settings"), QStringLiteral("Files")}) {
        for (const auto &object : restoreCleanupNamed(query, table)) {
            if (object.first != QLatin1String("table")) {
                LOG << "The restored library has a" << object.first << "named" << object.second;
                return false;
            }
        }
    }
    int settings = 0;
    if (!restoreCleanupNamed(query, QStringLiteral("Settings")).isEmpty()) {
        settings = restoreCleanupKeepOnly(
                query, QStringLiteral("Settings"), QStringLiteral("key, value"),
                [](const QVariant &key, const QVariant &value) {
                    return !restoreCleanupIsForeignSetting(key.toString(), value.toString());
                });
    }
    int files = 0;
    if (!restoreCleanupNamed(query, QStringLiteral("Files")).isEmpty()) {
        const QStringList folders = restoreCleanupLibraryFolders();
        // Each place is resolved once, however many passes ask.
        RestoreCleanupResolver resolver;
        const auto resolve
                = [&resolver](const QByteArray &stored) { return resolver.resolved(stored); };
        // A file the user's library here links already was theirs to
        // attach, changed since the backup or gone.
        const auto keptUnread = [&folders, &linkedHere](const QString &path) {
            return restoreCleanupIsInside(path, folders) || linkedHere.contains(path);
        };
        RestoreCleanupContentCheck content;
        query.exec(QStringLiteral("SELECT hash, localUrl FROM Files"));
        while (query.next()) {
            const QString path = resolve(query.value(1).toByteArray());
            if (!keptUnread(path))
                content.consider(path, query.value(0).toString());
        }
        query.finish();
        content.read();
        if (content.passedOver() > 0)
            LOG << "Passed over" << content.passedOver()
                << "files the restored library names outside its folders, unread: over"
                << RestoreCleanupContentCheck::maxFileBytes << "bytes each";
        if (content.passedOverOthers() > 0)
            LOG << "Passed over" << content.passedOverOthers()
                << "files the restored library names outside its folders, unread: not the "
                   "user's own, past"
                << RestoreCleanupContentCheck::othersBudgetBytes << "bytes or"
                << RestoreCleanupContentCheck::othersBudgetFiles << "files of such";
        // The document keeps its file entry, as one not downloaded yet.
        files = restoreCleanupKeepOnly(
                query, QStringLiteral("Files"), QStringLiteral("hash, localUrl"),
                [&resolve, &keptUnread, &content](const QVariant &hash, const QVariant &url) {
                    const QString path = resolve(url.toByteArray());
                    return keptUnread(path) || content.holds(path, hash.toString());
                });
    }
    if (settings < 0 || files < 0)
        return false;
    // The journal of imports cut short names files of the machine it was
    // written on, to be read again at the next start; a restored library was
    // not cut short here, and its journal would name whatever its maker chose.
    const int journals = restoreCleanupDropAll(query, QStringLiteral("PendingImports"));
    if (settings + files + journals > 0)
        LOG << "Dropped" << settings << "settings," << files << "file places and" << journals
            << "import journals of the restored library";
    return true;
}

QSet<QString> RestoreJobCleanupHelper::filesLinkedBy(const SqliteDatabase::Pointer &library)
{
    QSet<QString> linked;
    SqliteQuery query(library);
    if (!query.exec(QStringLiteral("SELECT localUrl FROM Files")))
        return linked;
    while (query.next()) {
        const QString path
                = restoreCleanupResolved(restoreCleanupLocalPath(query.value(0).toByteArray()));
        if (!path.isEmpty())
            linked.insert(path);
    }
    return linked;
}

bool RestoreJobCleanupHelper::cleanup(const SqliteDatabase::Pointer &database,
                                      const QSet<QString> &linkedHere)
{
    SqlTransaction transaction(database);
    try {
        ExceptionSqlQuery query(database);
        // First, so that none fires on the statements below.
        restoreCleanupDropTriggers(query);
        query.exec(QStringLiteral("DELETE from LastReadStates"));
        // The documents of shared groups; evaluated afresh wherever used, so
        // it must be used before their RemoteDocuments rows go.
        query.exec(QStringLiteral("CREATE TEMP VIEW RemovedDocumentIds AS SELECT documentId "
                                  "FROM RemoteDocuments WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId IN "
                                  "(SELECT id FROM FileHighlights WHERE documentId IN "
                                  "(SELECT documentId FROM RemovedDocumentIds))"));
        restoreCleanupPerTable(database,
                               QStringLiteral("DELETE FROM %1 WHERE documentId IN "
                                              "(SELECT documentId FROM RemovedDocumentIds)"),
                               {"FileHighlights", "DocumentUrls", "DocumentFoldersBase",
                                "DocumentContributors", "DocumentKeywords", "DocumentFolders",
                                "DocumentReferences", "DocumentTags", "DocumentZotero",
                                "DocumentCanonicalIds", "DocumentNotes", "DocumentVersion",
                                "DocumentDetailsBase", "DocumentFiles", "FileNotes"});
        query.exec(QStringLiteral("DELETE FROM RemoteFolders WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM SyncTokens WHERE groupId > 0"));
        // Deletions are asked for again from the epoch.
        query.exec(QStringLiteral("UPDATE SyncTokens SET token = '1970-01-01T00:00:00Z' "
                                  "WHERE type = 'FilesDeleted' OR type = 'DocumentsDeleted' "
                                  "OR type = 'AnnotationsDeleted'"));
        restoreCleanupPerTable(database,
                               QStringLiteral("UPDATE %1 SET status = 'ObjectCreated' "
                                              "WHERE status != 'ObjectRemoved'"),
                               {"DocumentFolders", "RemoteFolders", "RemoteDocuments",
                                "RemoteDocumentNotes", "RemoteFileNotes", "RemoteFileHighlights"});
        query.exec(QStringLiteral("UPDATE RemoteDocuments SET remoteUuid = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteDocuments SET remoteId = 0 WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE DocumentFiles SET remoteFileUuid = ''"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET remoteUuid = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET remoteId = Null WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET parentRemoteId = Null "
                                  "WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFolders SET version = 0 WHERE groupId != -1"));
        query.exec(QStringLiteral("UPDATE RemoteFileNotes SET revision = 0"));
        query.exec(QStringLiteral("UPDATE RemoteFileHighlights SET revision = 0"));
        // Pending deletions are dropped; the status reset above spared them.
        restoreCleanupPerTable(database,
                               QStringLiteral("DELETE from %1 WHERE status = '%2'")
                                       .arg(QStringLiteral("%1"), QStringLiteral("ObjectRemoved")),
                               {"RemoteFolders", "RemoteDocumentNotes", "RemoteFileNotes",
                                "RemoteDocuments", "RemoteFileHighlights"});
        query.exec(
                QStringLiteral("DELETE from RemoteDocumentNotes WHERE "
                               "RemoteDocumentNotes.uuid NOT IN (SELECT uuid FROM DocumentNotes)"));
        query.exec(QStringLiteral("DELETE from FileNotes WHERE uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileNotes)"));
        query.exec(QStringLiteral("DELETE from RemoteFileNotes WHERE uuid NOT IN "
                                  "(SELECT uuid FROM FileNotes)"));
        query.exec(QStringLiteral("DELETE FROM FileHighlightRects WHERE highlightId IN "
                                  "(SELECT id FROM FileHighlights WHERE uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileHighlights))"));
        query.exec(QStringLiteral("DELETE from FileHighlights WHERE FileHighlights.uuid NOT IN "
                                  "(SELECT uuid FROM RemoteFileHighlights)"));
        query.exec(QStringLiteral("DELETE from RemoteFileHighlights WHERE uuid NOT IN "
                                  "(SELECT uuid FROM FileHighlights)"));
        query.exec(QStringLiteral("DELETE FROM ZoteroDocumentsApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroFilesApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroFoldersApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroInformationApi"));
        query.exec(QStringLiteral("DELETE FROM ZoteroNotesApi"));
        query.exec(QStringLiteral("DELETE from Documents WHERE id IN "
                                  "(SELECT documentId FROM RemovedDocumentIds)"));
        query.exec(QStringLiteral("DELETE from Groups WHERE id > 0"));
        query.exec(QStringLiteral("UPDATE Groups SET status = 'ObjectModified' WHERE id = 0"));
        query.exec(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId != 0"));
        query.exec(QStringLiteral("DELETE FROM RemoteDocumentNotes WHERE RemoteDocumentNotes.uuid "
                                  "IN (SELECT uuid FROM DocumentNotes "
                                  "WHERE length(DocumentNotes.text) = 0)"));
        query.exec(
                QStringLiteral("DELETE FROM DocumentNotes WHERE length(DocumentNotes.text) = 0"));
        query.exec(QStringLiteral("DROP VIEW RemovedDocumentIds"));
        if (!dropForeignRows(query, linkedHere)) {
            transaction.rollback();
            transaction.end();
            return false;
        }
    } catch (const ExceptionSqlQuery::Exception &exception) {
        LOG << "RestoreJobCleanupHelper::cleanup failed:" << exception.error()
            << "\nQuery:" << exception.query;
        transaction.rollback();
        transaction.end();
        return false;
    }
    return transaction.end();
}
