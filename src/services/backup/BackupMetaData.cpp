/*
 * Builds the description of a backup, stores it as JSON and reads it back when backups are listed.
 * scanForBackups() passes each entry of a folder to forPath() or forFile(), which read either the
 * JSON information file or the old layout, where the account and counts come from the database's
 * name and contents. Descriptions that do not match the account in the settings come back as a
 * default BackupMetaData. Its null timestamp is the one sign for "no backup here" that the scan
 * tests, so every function that gives up returns that value.
 */
#include "BackupMetaData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryFile>

#include "data/DataCleaner.h"
#include "libCorvanta/QZipReader.h"
#include "libCorvanta/RegularFile.h"
#include "services/backup/Backups.h"
#include "shared/account/Account.h"
#include "shared/application/BuildConfiguration.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqliteQuery.h"

namespace {

// These names are part of the stored format. Changing one makes the value unreadable in backups
// that already exist, since fromJson() looks up the same constants.
const char *const META_KEY_TIMESTAMP = "timestamp";
const char *const META_KEY_SCHEMA = "schema";
const char *const META_KEY_DOCCOUNT = "documents";
const char *const META_KEY_CREATOR = "cd_version";
const char *const META_KEY_UUID = "uuid";
const char *const META_KEY_SERVER = "server";
const char *const META_KEY_FORMAT = "format";

int countDatabaseDocuments(const SqliteDatabase::Pointer &database)
{
    SqliteQuery query(database);
    // A failed query gives 0, the same as an empty library, so a count of 0 does not prove that
    // the library was readable.
    if (!query.exec(QStringLiteral("SELECT count(*) from Documents")) || !query.next())
        return 0;
    return query.value(0).toInt();
}

QString queryDatabaseSchema(const SqliteDatabase::Pointer &database)
{
    DataCleaner cleaner;
    DataCleaner::SchemaVersion version;
    // The text "-1" marks a version that could not be read. It is stored and displayed like any
    // other schema value.
    if (!cleaner.getDatabaseSchemaVersion(database, &version))
        return QStringLiteral("-1");
    return QString::number(version.schemaVersion);
}

QString querySelfProfileId(const SqliteDatabase::Pointer &database)
{
    SqliteQuery query(database);
    // An empty result covers both a failed query and a missing self profile. Callers must rule out
    // an empty account uuid before comparing, or two empty values would match.
    if (!query.exec(QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf=1")) || !query.next())
        return QString();
    return query.value(0).toString();
}

// Only the file's own first two bytes tell a zip archive here.
// Opens the file when it is a regular file that starts as a zip archive
// does; read through the descriptor checked, so a FIFO put in its place
// never holds the reader.
bool backupFileIsZip(RegularFile *file)
{
    // peek() leaves the read position at the start, so the zip reader can take over the same open
    // file. A file shorter than two bytes yields less than "PK" and is turned down.
    return file->open(QIODevice::ReadOnly) && file->peek(2) == "PK";
}

// Whether an old-layout database name ("e-mail@server.sqlite") stands for
// the account: its server must be the account's, and its e-mail address the
// account's in any letter case, or else its self profile the account's.
bool backupOldDatabaseIsAccounts(const QString &fileName, const QString &databasePath,
                                 const Account &account, QString *server)
{
    const QStringList parts = fileName.split(QLatin1Char('@'));
    if (parts.size() != 3)
        return false;
    QString host = parts.at(2);
    // The 7 is the length of ".sqlite" and has to change together with it.
    if (host.endsWith(QLatin1String(".sqlite")))
        host.chop(7);
    if (host != account.server())
        return false;
    const QString email = parts.at(0) + QLatin1Char('@') + parts.at(1);
    // The database is opened only when the address differs, for instance after the user changed
    // it. The self profile's uuid then decides.
    if (email.compare(account.email(), Qt::CaseInsensitive) != 0) {
        // Read only: a backup is never changed by looking at it.
        const SqliteDatabase::Pointer database
                = SqliteDatabase::create(databasePath, SqliteDatabase::ReadOnly, nullptr);
        // An account without a profile uuid is refused before the query, so it cannot match a
        // database that has no self profile.
        if (!database || account.profileUuid().isEmpty()
            || querySelfProfileId(database) != account.profileUuid())
            return false;
    }
    *server = host;
    // The server is written only on success, so a rejected database leaves the caller's value
    // alone.
    return true;
}

QDateTime backupOldTimestamp(const QByteArray &infoText)
{
    // A text without a time zone is read as local time and then converted: 14:00 on a machine two
    // hours ahead of UTC becomes 12:00 UTC. Text that does not parse gives a null time, which
    // keeps the backup out of the scan's result.
    QDateTime taken = QDateTime::fromString(QString::fromLatin1(infoText).trimmed(), Qt::TextDate);
    return taken.isValid() ? taken.toUTC() : QDateTime();
}

// Matching one of two values is enough only where the caller says so; an
// empty value never matches.
bool backupSameNonEmpty(const QString &left, const QString &right)
{
    return !left.isEmpty() && left == right;
}

} // namespace

QByteArray BackupMetaData::toJson() const
{
    QJsonObject object;
    // Numbers are written as strings because fromJson() ignores values of any other type. Only
    // whole seconds are kept, so a timestamp read back can be up to a second earlier than the one
    // written.
    object.insert(QLatin1String(META_KEY_TIMESTAMP), QString::number(timestamp.toSecsSinceEpoch()));
    object.insert(QLatin1String(META_KEY_SCHEMA), schema);
    object.insert(QLatin1String(META_KEY_DOCCOUNT), QString::number(documentCount));
    object.insert(QLatin1String(META_KEY_CREATOR), creatorVersion);
    object.insert(QLatin1String(META_KEY_UUID), uuid);
    object.insert(QLatin1String(META_KEY_SERVER), server);
    object.insert(QLatin1String(META_KEY_FORMAT), QString::number(format));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

BackupMetaData BackupMetaData::forDatabase(const SqliteDatabase::Pointer &database,
                                           const Account &account)
{
    // The null timestamp of this default value tells BackupCreator::createInfoFile() that there is
    // nothing to describe.
    if (!database || !database->isOpen())
        return BackupMetaData();
    BackupMetaData metaData;
    metaData.timestamp = QDateTime::currentDateTimeUtc();
    metaData.creatorVersion = BuildConfiguration::versionString();
    metaData.documentCount = countDatabaseDocuments(database);
    metaData.schema = queryDatabaseSchema(database);
    // The uuid and server come from the account passed in, not from the database. They are what
    // later scans compare with the settings, so a wrong account here hides the backup from its
    // owner.
    metaData.uuid = account.profileUuid();
    metaData.server = account.server();
    metaData.newFormat = true;
    return metaData;
}

QString BackupMetaData::toDisplayString() const
{
    if (timestamp.isNull())
        return QString();
    // The markers are filled by number, not by position, so %3 takes the schema although it stands
    // before %2. Schema 12 with 57 documents ends in "(v12) - Documents: 57". Passing all values
    // in one arg() call also keeps a percent sign inside one value from being taken for a marker.
    return QStringLiteral("%1, (v%3) - Documents: %2")
            .arg(QLocale::system().toString(timestamp.toLocalTime(),
                                            QStringLiteral("ddd dd MMM yyyy, hh:mm")),
                 QString::number(documentCount), schema);
}

BackupMetaData BackupMetaData::fromJson(const QString &path, const QByteArray &json)
{
    BackupMetaData metaData(path);
    metaData.newFormat = true;
    // Text that is not a JSON object gives an empty object here, so no key is found and the fields
    // keep their defaults.
    const QJsonObject object = QJsonDocument::fromJson(json).object();
    // Every value is written as a string; anything else is not ours.
    const auto text = [&object](const char *key, QString *field) {
        // A missing key yields an undefined value, which is no string either. The field is then
        // left as it was, and the returned false tells the caller not to parse.
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString())
            *field = value.toString();
        return value.isString();
    };
    QString number;
    if (text(META_KEY_TIMESTAMP, &number)) {
        bool ok = false;
        const qint64 seconds = number.toLongLong(&ok);
        // A string that is no number becomes second 0 of the epoch, which is a valid time, so the
        // backup is still listed. Only a missing or non-string timestamp leaves the field null and
        // drops the backup from the scan.
        metaData.timestamp = QDateTime::fromSecsSinceEpoch(ok ? seconds : 0, Qt::UTC);
    }
    text(META_KEY_SCHEMA, &metaData.schema);
    text(META_KEY_CREATOR, &metaData.creatorVersion);
    text(META_KEY_UUID, &metaData.uuid);
    text(META_KEY_SERVER, &metaData.server);
    bool ok = false;
    if (text(META_KEY_DOCCOUNT, &number)) {
        // A count such as "12a" fails to parse as a whole and leaves the default in place. toInt()
        // sets ok on each call, so the flag can be reused for the format below.
        const int documents = number.toInt(&ok);
        if (ok)
            metaData.documentCount = documents;
    }
    if (text(META_KEY_FORMAT, &number)) {
        const int format = number.toInt(&ok);
        if (ok)
            metaData.format = format;
    }
    return metaData;
}

BackupMetaData BackupMetaData::fromOldMetaInfo(const QString &folder, const QByteArray &infoText)
{
    BackupMetaData metaData(folder);
    // The old information file supplies nothing but the time. Server, uuid, count and schema have
    // to be found through the databases beside it.
    metaData.timestamp = backupOldTimestamp(infoText);
    const Account account = Account::fromSettings();
    const QDir dir(folder);
    const QStringList names
            = dir.entryList({QStringLiteral("*.sqlite")}, QDir::Files, QDir::Unsorted);
    // The folder may hold databases of several accounts. The first one that belongs to the current
    // account and can be opened is described, and the others are passed over.
    for (const QString &name : names) {
        // Each attempt works on a fresh copy, so values from a rejected database do not carry over
        // to the next.
        BackupMetaData candidate = metaData;
        const QString path = dir.filePath(name);
        if (!backupOldDatabaseIsAccounts(name, path, account, &candidate.server))
            continue;
        // The old name holds only the address and the server, so the uuid is filled in from the
        // account that was just matched.
        candidate.uuid = account.profileUuid();
        if (candidate.scanDatabaseVersion(path))
            return candidate;
    }
    return BackupMetaData();
}

bool BackupMetaData::scanDatabaseVersion(const QString &databaseFile)
{
    // Returns false only when the database cannot be opened, and then changes no field. A database
    // that opens but answers no query still counts as scanned, with 0 documents and schema "-1".
    const SqliteDatabase::Pointer database
            = SqliteDatabase::create(databaseFile, SqliteDatabase::ReadOnly, nullptr);
    if (!database)
        return false;
    documentCount = countDatabaseDocuments(database);
    schema = queryDatabaseSchema(database);
    return true;
}

BackupMetaData BackupMetaData::forFile(const QString &file)
{
    RegularFile archiveFile(file);
    // The file stays open after this test and the archive is read through the same object, so the
    // bytes tested belong to the file that is unpacked.
    if (!backupFileIsZip(&archiveFile))
        return BackupMetaData();
    const Account account = Account::fromSettings();
    Corvanta::QZipReader archive(&archiveFile);
    const QList<Corvanta::QZipReader::FileInfo> entries = archive.fileInfoList();
    // Listing backups must not unpack one made to fill the memory or disk.
    if (!Backups::unpackProblem(entries, archiveFile.size(), QDir::tempPath()).isEmpty())
        return BackupMetaData();
    bool oldLayout = false;
    for (const Corvanta::QZipReader::FileInfo &entry : entries) {
        // A JSON description that does not match the account does not end the loop, so an old
        // information file further on in the archive can still be found.
        if (entry.filePath == QLatin1String(Backups::NEW_INFORMATION_FILE)) {
            BackupMetaData metaData = fromJson(file, archive.fileData(entry.filePath));
            if (backupSameNonEmpty(metaData.server, account.server())
                && backupSameNonEmpty(metaData.uuid, account.profileUuid()))
                return metaData;
        } else if (entry.filePath == QLatin1String(Backups::OLD_INFORMATION_FILE)) {
            // Only noted here, because the databases may be listed before or after the information
            // file. They are searched in a second pass over all entries.
            oldLayout = true;
            break;
        }
    }
    if (!oldLayout)
        return BackupMetaData();

    BackupMetaData metaData(file);
    metaData.timestamp
            = backupOldTimestamp(archive.fileData(QLatin1String(Backups::OLD_INFORMATION_FILE)));
    for (const Corvanta::QZipReader::FileInfo &entry : entries) {
        if (!entry.filePath.endsWith(QLatin1String(".sqlite")))
            continue;
        // SQLite needs a real file, so each candidate is unpacked to a temporary one. It is
        // deleted at the end of its round, which keeps at most one unpacked database on the disk
        // at a time.
        QTemporaryFile copy;
        if (!copy.open())
            continue;
        if (!archive.extractEntry(entry.filePath, &copy))
            continue;
        // Closing writes out buffered data before SQLite opens the file by name. The file itself
        // stays until the QTemporaryFile is destroyed.
        copy.close();
        BackupMetaData candidate = metaData;
        // The entry's name is tested for the account, while the temporary path is only where a
        // self profile can be read.
        if (!backupOldDatabaseIsAccounts(entry.filePath, copy.fileName(), account,
                                         &candidate.server))
            continue;
        candidate.uuid = account.profileUuid();
        if (candidate.scanDatabaseVersion(copy.fileName()))
            return candidate;
    }
    return BackupMetaData();
}

BackupMetaData BackupMetaData::forPath(const QString &folder)
{
    const QDir dir(folder);
    // The old information file is looked for first. When a folder holds both kinds, the JSON file
    // is not read, even if no old database matches the account.
    QFile oldInfo(dir.filePath(QLatin1String(Backups::OLD_INFORMATION_FILE)));
    if (oldInfo.open(QIODevice::ReadOnly))
        return fromOldMetaInfo(folder, oldInfo.readAll());
    QFile info(dir.filePath(QLatin1String(Backups::NEW_INFORMATION_FILE)));
    if (!info.open(QIODevice::ReadOnly))
        return BackupMetaData();
    BackupMetaData metaData = fromJson(folder, info.readAll());
    const Account account = Account::fromSettings();
    if (backupSameNonEmpty(metaData.server, account.server())
        || backupSameNonEmpty(metaData.uuid, account.profileUuid()))
        return metaData;
    return BackupMetaData();
}

BackupMetaData BackupMetaData::forFileOrPath(const QString &path)
{
    // A path that does not exist is no file either and goes to forPath(), where neither
    // information file opens and the default value results.
    return QFileInfo(path).isFile() ? forFile(path) : forPath(path);
}

BackupMetaDatas BackupMetaData::scanForBackups(const QString &folder, const Filter &filter)
{
    LOG << "Looking for backups in" << folder;
    BackupMetaDatas found;
    // Hidden entries are left out: a backup being written is staged under a
    // hidden name until it is complete.
    const QFileInfoList entries = QDir(folder).entryInfoList(
            QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Only direct children are examined, and the entries are unsorted, so a caller that needs the
    // newest backup has to compare timestamps itself.
    for (const QFileInfo &entry : entries) {
        const QString path = entry.absoluteFilePath();
        LOG_VERBOSE << "Looking at" << path << "to see if it's a backup";
        const BackupMetaData metaData = entry.isDir() ? forPath(path) : forFile(path);
        // Tested before the filter, so a filter only sees descriptions with a timestamp.
        if (metaData.timestamp.isNull())
            continue;
        // An unset filter lets every backup through, and calling it without the first test would
        // not be valid.
        if (filter && !filter(metaData)) {
            LOG_VERBOSE << "Filter told us to skip the backup at" << path;
            continue;
        }
        LOG << "Found a backup at" << path << " -- " << metaData.toDisplayString();
        found.append(metaData);
    }
    return found;
}
