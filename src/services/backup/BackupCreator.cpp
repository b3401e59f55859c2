/*
 * Runs one backup from start to end. exec() turns the outcome of createBackup() into signals,
 * createBackup() has writeBackup() fill a staging path, and only then does it rotate the slots and
 * rename the staging path to its final name. writeBackup() sends its entries through the subclass
 * in a fixed order: the optional monitor database, the metadata, then a copy of the library that
 * backupToTempDatabase() has made and checked. m_path decides the mode and ends up naming the
 * finished backup, while m_library and m_account have to be set before the run because the steps
 * read them without locking.
 */
#include "BackupCreator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QThread>

#include "libCorvanta/FileSystemUtils.h"
#include "services/backup/BackupMetaData.h"
#include "services/backup/Backups.h"
#include "services/database/IDatabaseService.h"
#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteOnlineBackup.h"
#include "shared/sqlite/SqliteUtils.h"

namespace {
// A step copies at most 64 pages and is followed by a 50 ms pause unless it was the last. A
// library of 1000 pages takes 16 steps and 15 pauses, so about 750 ms are spent waiting. Larger
// steps finish sooner but hold the source's read lock longer at a time.
const int BackupStepPages = 64;
// Counts failed steps in a row, not in total. With the pause after each busy step, a library that
// stays locked is given up after about 20 * 50 ms, one second.
const int BackupStepRetries = 20;
const int BackupStepPauseMs = 50;

void removeBackupCreatorStaging(const QString &path)
{
    // The subclass decides whether a backup is a folder or a single file, so both kinds are
    // handled. A path that does not exist falls to QFile::remove(), which then simply returns
    // false.
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

BackupCreator::BackupCreator(const QString &path)
    : m_path(path)
{ }

BackupCreator::~BackupCreator() = default;

void BackupCreator::exec()
{
    // Exactly one of failed() and succeeded() ends a run. A direct call of createBackup() emits
    // neither, so such a caller has to use the returned value.
    if (!createBackup()) {
        emit failed();
        return;
    }
    // m_path is read after createBackup() has set it, so a rotated backup is reported with the
    // path of its slot and not with an empty name.
    const QString text = tr("Backed up database to %1").arg(m_path);
    LOG << text;
    emit message(text);
    emit succeeded();
}

bool BackupCreator::createBackup()
{
    // Written under a hidden name beside the target and put in place only
    // when complete, so that a failed backup neither pushes the oldest slot
    // out nor leaves a broken slot 1 or a truncated zip file behind.
    const bool rotating = m_path.isEmpty();
    const QString target = rotating ? Backups::slotPath(1) : m_path;
    const QFileInfo targetInfo(target);
    // The staging path shares the target's folder, so the final rename stays within one directory
    // and needs no copying. For a target named library.zip it is .library.zip.partial.
    const QString staging
            = targetInfo.dir().filePath(QStringLiteral(".%1.partial").arg(targetInfo.fileName()));
    // A run that was cut short may have left its staging path behind. It is cleared first so that
    // old entries cannot mix with the new ones.
    removeBackupCreatorStaging(staging);
    const bool written = writeBackup(staging);
    // Rotation comes after the write has succeeded, and is skipped when a path was given. The
    // short-circuit matters: a failed write must not move any slot.
    if (!written || (rotating && !doBackupRotation())) {
        removeBackupCreatorStaging(staging);
        return false;
    }
    // A given path stands for one file that may be replaced, so a folder of that name is refused
    // and left untouched. Slot targets skip the test because the rotation has just moved slot 1
    // away.
    if (!rotating && QFileInfo(target).isDir()) {
        LOG << "Backup target is a folder:" << target;
        emit message(tr("Failed to write backup file."));
        removeBackupCreatorStaging(staging);
        return false;
    }
    // A zip replaces the user's old file in one step; slot 1 is free after
    // the rotation.
    if (!FileSystemUtils::rename(staging, target)) {
        LOG << "Failed to move the new backup from" << staging << "to" << target;
        emit message(tr("Failed to write backup file."));
        removeBackupCreatorStaging(staging);
        return false;
    }
    m_path = target;
    return true;
}

bool BackupCreator::writeBackup(const QString &path)
{
    // From here on the subclass's writer is open, so each later return has to go through close()
    // first.
    if (!open(path)) {
        // Said here: whoever follows the backup learns of no failure else.
        LOG << "Cannot write the backup file" << path;
        emit message(tr("Failed to write backup file."));
        return false;
    }

    const QString monitorPath
            = QDir(Locations::dataLocation()).filePath(QLatin1String(Backups::MONITOR_FILE));
    // The monitor database is optional: without the file the backup is still complete. If it
    // exists but cannot be read or added, the whole backup fails.
    if (QFile::exists(monitorPath)) {
        CORVANTA_LOG_AT(DebugLog::Verbose)
                << "Placing monitor database into backup at: " << Backups::MONITOR_FILE;
        // Read through SQLite's file layer: the watched folders' database
        // may be open, and a descriptor closed outside it drops its locks.
        const qint64 size = QFileInfo(monitorPath).size();
        const QByteArray monitor = SqliteDatabase::readFileStart(monitorPath, size);
        // A read shorter than the size taken just before counts as a failure, so a cut-off monitor
        // database is not stored as if it were whole.
        if (monitor.size() != size || !addBlob(QLatin1String(Backups::MONITOR_FILE), monitor)) {
            LOG << "Cannot read the watched folders' database" << monitorPath;
            close();
            return false;
        }
    }

    CORVANTA_LOG_AT(DebugLog::Verbose)
            << "Placing metadata into backup at: " << Backups::NEW_INFORMATION_FILE;
    // The metadata is taken before the library is copied, so its document count is that of the
    // library at this moment.
    if (!addBlob(QLatin1String(Backups::NEW_INFORMATION_FILE), createInfoFile())) {
        close();
        return false;
    }

    QString tempPath;
    {
        // Only the unique name is wanted. QTemporaryFile deletes its file at the end of this
        // scope, and the database copy is then created under the same name. From then on nothing
        // removes that file automatically, which is why the paths below do it by hand.
        QTemporaryFile reserve;
        if (!reserve.open()) {
            close();
            return false;
        }
        tempPath = reserve.fileName();
        CORVANTA_LOG_AT(DebugLog::Verbose) << "Temporary filename for database is" << tempPath;
    }
    if (!backupToTempDatabase(tempPath)) {
        QFile::remove(tempPath);
        close();
        return false;
    }
    CORVANTA_LOG_AT(DebugLog::Verbose)
            << "Placing database into backup at: " << Backups::DATABASE_FILE;
    // The file is handed over unopened, so addFile() has to open it before reading.
    QFile copy(tempPath);
    const bool added = addFile(QLatin1String(Backups::DATABASE_FILE), &copy);
    copy.close();
    QFile::remove(tempPath);
    // close() runs even when addFile() failed, so it must not be folded into the return
    // expression, where the short-circuit would skip it. Its result counts too, since a writer may
    // report a failure only on closing.
    const bool closed = close();
    return added && closed;
}

bool BackupCreator::doBackupRotation()
{
    LOG << "Doing backup rotation";
    int moved = 0;
    // Going from the highest slot down means each target has just been vacated. With slots 1, 2
    // and 4 in use, 4 moves to 5, 2 to 3 and 1 to 2. Going upwards would drop slot 2 before it had
    // moved. Gaps are kept, and slot 6 is dropped only when slot 5 exists.
    for (int slot = 5; slot >= 1; --slot) {
        const QString from = Backups::slotPath(slot);
        if (!QDir(from).exists())
            continue;
        const QString to = Backups::slotPath(slot + 1);
        CORVANTA_LOG_AT(DebugLog::Verbose) << "Moving " << from << " to " << to;
        if (QDir(to).exists())
            FileSystemUtils::recursiveRemoveDir(to);
        if (!FileSystemUtils::rename(from, to)) {
            LOG << "Failed backup rotation";
            return false;
        }
        ++moved;
    }
    LOG << "Backup rotation successful. Moved " << moved << " backups";
    return true;
}

bool BackupCreator::backupToTempDatabase(const QString &tempPath)
{
    const SqliteDatabase::Pointer source = library();
    if (!source || !source->isOpen()) {
        LOG << "Backup to temporary database failed - Can't open database";
        emit message(tr("Failed to open database."));
        return false;
    }
    // The online copy takes the pages as they are, so the copy must be keyed
    // as the library is.
    SqliteDatabase::Pointer target = source->createUnderSameKey(
            tempPath,
            SqliteDatabase::ReadWrite | SqliteDatabase::Create | SqliteDatabase::NoWriteAheadLog);
    SqliteOnlineBackup backup(source, target);
    if (!target || !backup.isValid()) {
        LOG << "Can't open sqlite backup handle";
        emit message(tr("Failed to create backup database."));
        return false;
    }
    // Restored to its full value after each step that went through, so a long copy survives many
    // short locks.
    int retries = BackupStepRetries;
    bool first = true;
    SqliteOnlineBackup::StepResult result = SqliteOnlineBackup::Ok;
    for (;;) {
        if (!first) {
            // Looks at the step of the previous round. Any result other than Ok uses up a retry,
            // not only Busy; Done never gets here because it leaves the loop below.
            if (result != SqliteOnlineBackup::Ok) {
                if (--retries == 0) {
                    backup.finish();
                    LOG << "Backup to temporary database faild - too busy";
                    emit message(tr("Failed to create backup database."));
                    return false;
                }
            } else {
                retries = BackupStepRetries;
            }
        }
        first = false;
        result = backup.step(BackupStepPages);
        const int pages = backup.pageCount();
        // The page count can still be 0 when no step has read the source yet, so the division is
        // guarded. With 200 pages and 136 remaining this gives (200 - 136) * 100 / 200 = 32.
        const int progress = pages == 0 ? 0 : (pages - backup.remaining()) * 100 / pages;
        const QString text = QObject::tr("Backing up database... (%1%)").arg(progress);
        CORVANTA_LOG_AT(DebugLog::Verbose) << text;
        emit message(text);
        // The pause leaves other connections time to use the library, or to release the lock that
        // made the step busy.
        if (result == SqliteOnlineBackup::Ok || result == SqliteOnlineBackup::Busy)
            QThread::msleep(BackupStepPauseMs);
        if (result == SqliteOnlineBackup::Done)
            break;
    }
    // The copy is kept only when SQLite finished it cleanly and it reads
    // back whole.
    bool copied = backup.finish();
    // The copy takes the source's write-ahead-log flag with its pages; a
    // backup is one file in rollback-journal mode.
    copied = copied && SqliteUtils::exec(target, QStringLiteral("PRAGMA journal_mode=DELETE"));
    // integrity_check answers with the single row "ok" for a sound database and with descriptions
    // of the damage otherwise, so any other first value rejects the copy.
    copied = copied
            && SqliteUtils::queryResultOneData(target, QStringLiteral("PRAGMA integrity_check"))
                            .toString()
                    == QLatin1String("ok");
    // Closed on both outcomes, because the caller next either reads the file into the backup or
    // deletes it.
    target->close();
    if (!copied) {
        LOG << "Backup to temporary database failed - the copy is not sound";
        emit message(tr("Failed to create backup database."));
        return false;
    }
    LOG << "Backup to temporary database successful";
    return true;
}

SqliteDatabase::Pointer BackupCreator::library() const
{
    // A library set by setLibrary() wins over the service's one, which is looked up at each call
    // and may be null.
    return m_library ? m_library : IDatabaseService::instance()->database();
}

QByteArray BackupCreator::createInfoFile()
{
    BackupMetaData metaData;
    // With a library set from outside, the account is pieced together from the settings and the
    // library's key, and m_account is not used.
    if (m_library) {
        // The library's account is the one its key was built for; the
        // sign-in store is left alone on this thread.
        Account account;
        account.setServer(Settings::global()->value(Settings::CorvantaWeb_Server).toString());
        const Corvanta::Uuid user = m_library->keyUserId();
        if (!user.isNull())
            account.setProfileUuid(user.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        metaData = BackupMetaData::forDatabase(m_library, account);
    } else {
        metaData = BackupMetaData::forDatabase(library(), m_account);
    }
    // forDatabase() leaves the timestamp null when the library is not open, and the entry is then
    // an empty array.
    return metaData.timestamp.isNull() ? QByteArray() : metaData.toJson();
}

#include "moc_BackupCreator.cpp"
