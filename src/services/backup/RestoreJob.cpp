#include "RestoreJob.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>

#include "data/DatabaseLoaderImpl.h"
#include "libCorvanta/FileSystemUtils.h"
#include "libCorvanta/QZipReader.h"
#include "libCorvanta/RegularFile.h"
#include "services/backup/Backups.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/RestoreJobCleanupHelper.h"
#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

RestoreJob::RestoreJob(const QString &path, Mode mode)
    : m_path(path)
    , m_mode(mode)
{ }

RestoreJob::~RestoreJob() = default;

void RestoreJob::exec()
{
    if (doRestore())
        emit succeeded();
    else
        emit failed();
}

bool RestoreJob::doRestore()
{
    const QString backupPath = m_path;
    const bool zipped = QFileInfo(m_path).isFile();
    if (zipped && !unzipContent()) {
        emit message(m_unzipProblem.isEmpty() ? tr("Failed to extract content of backup file.")
                                              : m_unzipProblem);
        return false;
    }
    // A zip file is held to the zip's account check (server and uuid both),
    // not to the looser one of a slot folder.
    m_metaData = zipped ? BackupMetaData::forFile(backupPath) : BackupMetaData::forPath(m_path);
    if (m_metaData.timestamp.isNull()) {
        emit message(tr("Failed to read content of backup file."));
        return false;
    }
    if (m_metaData.newFormat && m_metaData.format != 1) {
        emit message(tr("Failed to restore incompatible backup"));
        return false;
    }

    const Account account = Account::fromSettings();
    const QDir backup(m_path);
    const QString source = backup.filePath(
            m_metaData.newFormat ? QLatin1String(Backups::DATABASE_FILE)
                                 : account.obsoleteDatabaseKey() + QStringLiteral(".sqlite"));
    if (!QFileInfo::exists(source)) {
        LOG << "Backup did not contain the correct user database file:" << source;
        emit message(tr("Failed to restore backup"));
        return false;
    }

    const QString dataDir = Locations::dataLocation();
    const QString libraryTarget
            = Locations::localDatabaseFilePath(dataDir, account.newDatabaseKey());
    // Staged beside the targets, so that each is replaced by one rename.
    QTemporaryDir staging(QDir(dataDir).filePath(QStringLiteral(".restore-XXXXXX")));
    QString problem;
    const QString library = prepareLibrary(source, &staging, &problem);
    if (library.isEmpty()) {
        emit message(problem.isEmpty() ? tr("Failed to restore backup") : problem);
        return false;
    }
    if (m_mode == CheckOnly) {
        m_extractionFolder.reset();
        return true;
    }
    const QString monitorSource = backup.filePath(QLatin1String(Backups::MONITOR_FILE));
    const QString monitorTarget = QDir(dataDir).filePath(QLatin1String(Backups::MONITOR_FILE));
    const QString monitor = staging.filePath(QLatin1String(Backups::MONITOR_FILE));
    const bool withMonitor = QFileInfo::exists(monitorSource);
    if (!withMonitor)
        LOG << "Backup did not contain a monitor database file.";
    if (withMonitor && !FileSystemUtils::copy(monitorSource, monitor)) {
        LOG << "Failed to copy database file from " << monitorSource << " to " << monitor;
        emit message(tr("Failed to restore backup"));
        return false;
    }

    // The library is set aside first, so that a watched-folder database that
    // cannot be put in place afterwards leaves the library as it was.
    const QString previousLibrary = staging.filePath(QStringLiteral("previous-library"));
    const bool hadLibrary = QFileInfo::exists(libraryTarget);
    if (hadLibrary && !setAsideDatabaseFile(libraryTarget, previousLibrary)) {
        emit message(tr("Failed to restore backup"));
        return false;
    }
    if (!replaceDatabaseFile(library, libraryTarget)
        || (withMonitor && !replaceDatabaseFile(monitor, monitorTarget))) {
        if (hadLibrary && !putBackDatabaseFile(previousLibrary, libraryTarget))
            LOG << "The library could not be put back from" << previousLibrary;
        emit message(tr("Failed to restore backup"));
        return false;
    }
    m_extractionFolder.reset();
    return true;
}

bool RestoreJob::unzipContent()
{
    if (extractContent())
        return true;
    // What was written goes at once, not when the job ends.
    m_extractionFolder.reset();
    return false;
}

bool RestoreJob::extractContent()
{
    m_extractionFolder = std::make_unique<QTemporaryDir>();
    if (!m_extractionFolder->isValid())
        return false;
    // Read through the descriptor checked: a FIFO in the file's place
    // would hold the restore until a writer came.
    RegularFile file(m_path);
    if (!file.open(QIODevice::ReadOnly) || file.peek(2) != "PK")
        return false;
    Corvanta::QZipReader archive(&file);
    if (!archive.isReadable() || archive.status() != Corvanta::QZipReader::NoError)
        return false;
    // Only the entries a backup is made of, each written under its own bare
    // name: nothing an archive names can land outside the folder.
    QStringList wanted {QLatin1String(Backups::NEW_INFORMATION_FILE),
                        QLatin1String(Backups::OLD_INFORMATION_FILE),
                        QLatin1String(Backups::DATABASE_FILE),
                        QLatin1String(Backups::MONITOR_FILE)};
    const QString oldDatabase
            = Account::fromSettings().obsoleteDatabaseKey() + QStringLiteral(".sqlite");
    if (!oldDatabase.contains(QLatin1Char('/')) && !oldDatabase.contains(QLatin1Char('\\'))
        && oldDatabase != QLatin1String(".."))
        wanted.append(oldDatabase);
    QList<Corvanta::QZipReader::FileInfo> entries;
    for (const Corvanta::QZipReader::FileInfo &entry : archive.fileInfoList()) {
        if (entry.isFile && wanted.contains(entry.filePath))
            entries.append(entry);
    }
    // Sizes and free space are checked before anything is written, and each
    // entry is streamed to its file: a backup is never held in memory.
    m_unzipProblem = Backups::unpackProblem(entries, file.size(), m_extractionFolder->path());
    if (!m_unzipProblem.isEmpty()) {
        LOG << "Refused to extract the backup" << m_path << ":" << m_unzipProblem;
        return false;
    }
    // The sizes checked are the archive's claims: the bytes written are
    // counted against them, and the first excess stops the unpacking.
    const QDir folder(m_extractionFolder->path());
    const qint64 room = Backups::unpackRoom(folder.path());
    qint64 totalWritten = 0;
    for (const Corvanta::QZipReader::FileInfo &entry : qAsConst(entries)) {
        QFile out(folder.filePath(entry.filePath));
        qint64 written = 0;
        const auto writeFailed = [&out] {
            return tr("This backup cannot be restored: unpacking it failed (%1).")
                    .arg(out.errorString());
        };
        const auto receive = [&](const char *data, int size) {
            written += size;
            totalWritten += size;
            m_unzipProblem = Backups::unpackedProblem(entry, written, totalWritten, room);
            if (!m_unzipProblem.isEmpty())
                return false;
            if (out.write(data, size) == size)
                return true;
            m_unzipProblem = writeFailed();
            return false;
        };
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_unzipProblem = writeFailed();
        } else if (archive.extractEntry(entry.filePath, receive)) {
            if (!out.flush())
                m_unzipProblem = writeFailed();
        } else if (m_unzipProblem.isEmpty()) {
            // The reader stops at the first byte past the declared size,
            // before handing it on.
            m_unzipProblem = archive.entryError()
                            == Corvanta::QZipReader::EntryLongerThanDeclared
                    ? Backups::unpackedProblem(entry, entry.size + 1, totalWritten, -1)
                    : tr("This backup cannot be restored: \"%1\" in it is damaged.")
                              .arg(entry.filePath);
        }
        if (!m_unzipProblem.isEmpty()) {
            LOG << "Failed to extract" << entry.filePath << "from the backup" << m_path << ":"
                << m_unzipProblem;
            return false;
        }
    }
    m_path = m_extractionFolder->path();
    return !entries.isEmpty();
}

QString RestoreJob::prepareLibrary(const QString &source, QTemporaryDir *staging, QString *problem)
{
    const Account account = Account::fromSettings();
    const QString key = account.newDatabaseKey();
    const QString copy = Locations::localDatabaseFilePath(staging->path(), key);
    if (!staging->isValid() || !FileSystemUtils::copy(source, copy)) {
        LOG << "Failed to copy database file from " << source << " to " << copy;
        return QString();
    }
    return prepareCopy(copy, staging->path(), problem) ? copy : QString();
}

bool RestoreJob::prepareCopy(const QString &copy, const QString &folder, QString *problem)
{
    const Account account = Account::fromSettings();
    // Told before the loader encrypts a plain file with this account's key.
    const bool keyed = SqliteDatabase::isEncryptedDatabase(copy, true);
    Settings *settings = Settings::global();
    // The loader repairs what it opens while this is set; only for this
    // load, so the value the run had before is put back afterwards.
    const QVariant repairBefore = settings->value(Settings::General_RepairDatabase);
    settings->setValue(Settings::General_RepairDatabase, true, Settings::RunOnlyStorage);
    bool loaded = false;
    {
        DatabaseLoaderImpl loader {QSharedPointer<Notification>(),
                                   QSharedPointer<DatabaseSettingStore>()};
        QEventLoop loop;
        connect(&loader, &DatabaseLoader::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
        if (loader.load(folder, account, account.newDatabaseKey()))
            loop.exec();
        SqliteDatabase::Pointer database = loader.takeDatabase();
        loaded = loader.error().code == DatabaseLoader::OpenError::NoError && database
                && database->isOpen();
        if (!loaded)
            LOG << "The restored database could not be loaded:" << loader.error().message;
    }
    settings->setValue(Settings::General_RepairDatabase, repairBefore, Settings::RunOnlyStorage);
    if (!loaded)
        return false;

    const SqlDatabaseKey key(Corvanta::Uuid::fromString(account.profileUuid()));
    SqliteDatabase::Pointer database
            = SqliteDatabase::create(copy, SqliteDatabase::ReadWrite, &key);
    if (!database || !database->isReallyOpen()) {
        LOG << "The restored database could not be opened:" << copy;
        return false;
    }
    *problem = ownerProblem(database, account, keyed);
    if (!problem->isEmpty()) {
        LOG << "Refused to restore the library" << copy << ":" << *problem;
        database->close();
        return false;
    }
    if (!RestoreJobCleanupHelper::cleanup(database, filesLinkedHere(account, key)))
        return false;
    const QString integrity
            = SqliteUtils::queryResultOneData(database, QStringLiteral("PRAGMA integrity_check"))
                      .toString();
    database->close();
    if (integrity != QLatin1String("ok")) {
        LOG << "The restored database is damaged:" << integrity;
        return false;
    }
    return true;
}

QSet<QString> RestoreJob::filesLinkedHere(const Account &account, const SqlDatabaseKey &key)
{
    // The library the restore replaces, when there is one and it opens.
    const QString current = Locations::localDatabaseFilePath(Locations::dataLocation(),
                                                             account.newDatabaseKey());
    if (!QFileInfo::exists(current))
        return {};
    const SqliteDatabase::Pointer library
            = SqliteDatabase::create(current, SqliteDatabase::ReadOnly, &key);
    if (!library->isReallyOpen())
        return {};
    const QSet<QString> linked = RestoreJobCleanupHelper::filesLinkedBy(library);
    library->close();
    return linked;
}

QString RestoreJob::ownerProblem(const SqliteDatabase::Pointer &database, const Account &account,
                                 bool keyed)
{
    // The library's own word on its owner, the self profile; a backup's
    // metadata is written by whoever made the file and proves nothing.
    const auto normalised = [](QString uuid) {
        uuid = uuid.trimmed().toLower();
        if (uuid.startsWith(QLatin1Char('{')) && uuid.endsWith(QLatin1Char('}')))
            uuid = uuid.mid(1, uuid.size() - 2);
        return uuid;
    };
    const QString own = normalised(account.profileUuid());
    bool recorded = false;
    SqliteQuery query(database);
    // Older programs wrote the flag as 1, this one as the word.
    if (query.exec(
                QStringLiteral("SELECT uuid FROM Profiles WHERE isSelf = 1 OR isSelf = 'true'"))) {
        while (query.next()) {
            if (own.isEmpty() || normalised(query.value(0).toString()) != own)
                return tr("This backup holds the library of another account. It can only be "
                          "restored by that account.");
            recorded = true;
        }
    }
    // A file that opened with this account's key was encrypted for it, so the
    // key stands for a self profile never synced; a plain file has no key.
    if (recorded || keyed)
        return QString();
    return tr("This backup's library does not record the account it belongs to, so it cannot "
              "be restored into this account.");
}

bool RestoreJob::setAsideDatabaseFile(const QString &target, const QString &aside)
{
    // The write-ahead log may hold committed pages the file lacks: it goes
    // with the file, and the shared-memory index is rebuilt from it.
    const QString log = target + QLatin1String("-wal");
    if (QFileInfo::exists(log) && !FileSystemUtils::rename(log, aside + QLatin1String("-wal"))) {
        LOG << "Failed to move" << log << "aside";
        return false;
    }
    if (!FileSystemUtils::rename(target, aside)) {
        LOG << "Failed to move" << target << "aside";
        FileSystemUtils::rename(aside + QLatin1String("-wal"), log);
        return false;
    }
    FileSystemUtils::removeFileIfExists(target + QLatin1String("-shm"));
    return true;
}

bool RestoreJob::putBackDatabaseFile(const QString &aside, const QString &target)
{
    // Whatever was put in the target's place goes, its journal files too.
    FileSystemUtils::removeFileIfExists(target);
    if (!SqliteDatabase::removeDatabaseUtilityFilesWithForce(target))
        return false;
    const QString log = aside + QLatin1String("-wal");
    if (QFileInfo::exists(log) && !FileSystemUtils::rename(log, target + QLatin1String("-wal")))
        return false;
    return FileSystemUtils::rename(aside, target);
}

bool RestoreJob::replaceDatabaseFile(const QString &prepared, const QString &target)
{
    if (!SqliteDatabase::removeDatabaseUtilityFilesWithForce(target)) {
        LOG << "Utility files for existing database at " << target << " could not be deleted.";
        return false;
    }
    if (!FileSystemUtils::rename(prepared, target)) {
        LOG << "Failed to move database file from " << prepared << " to " << target;
        return false;
    }
    return true;
}

#include "moc_RestoreJob.cpp"
