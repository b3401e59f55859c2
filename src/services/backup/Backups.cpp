#include "Backups.h"

#include <QCoreApplication>
#include <QDir>
#include <QLocale>
#include <QStorageInfo>

#include "data/ProfileDataDir.h"
#include "services/database/IDatabaseService.h"
#include "shared/settings/Locations.h"

namespace Backups {

const char *const OLD_INFORMATION_FILE = "info.txt";
const char *const NEW_INFORMATION_FILE = "info.json";
const char *const DATABASE_FILE = "database.sqlite";
const char *const MONITOR_FILE = "monitor.sqlite";

QString slotNameById(int id)
{
    return QStringLiteral("backupSlot") + QString::number(id);
}

QString slotPath(int id)
{
    return QDir(backupsLocation()).absoluteFilePath(slotNameById(id));
}

QString backupsLocation()
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    if (!store)
        return Locations::dataLocation();
    ProfileDataDir dataDir(store.data());
    const QString location = dataDir.filePath(QStringLiteral("backups"));
    if (!QDir(location).exists())
        QDir().mkpath(location);
    return location;
}

} // namespace Backups

namespace {

// A library compresses a few times at most (an encrypted one not at all); a
// thousandfold entry is a zip bomb or damage.
const qint64 maxUnpackRatio = 200;
// Kept free beyond the unpacked files and their checked copy.
const qint64 unpackMargin = 16 << 20;

qint64 largestUnpackedSize(const Corvanta::QZipReader::FileInfo &entry)
{
    return maxUnpackRatio * qMax<qint64>(entry.compressedSize, 1024);
}

QString tooLargeForItsSize(qint64 size)
{
    return QCoreApplication::translate("Backups",
                                       "This backup cannot be restored: it claims to unpack to %1, "
                                       "far more than a backup of its size can hold. The file is "
                                       "damaged or not a backup.")
            .arg(QLocale().formattedDataSize(size));
}

} // namespace

QString Backups::unpackProblem(const QList<Corvanta::QZipReader::FileInfo> &entries,
                               qint64 archiveSize, const QString &folder)
{
    qint64 total = 0;
    qint64 packed = 0;
    for (const Corvanta::QZipReader::FileInfo &entry : entries) {
        // The stored size bounds the ratio check below, so it must be one
        // the archive can hold.
        if (entry.compressedSize < 0 || entry.compressedSize > archiveSize - packed) {
            return QCoreApplication::translate("Backups",
                                               "This backup cannot be restored: it claims to "
                                               "hold more than the %1 of its file. The file is "
                                               "damaged or not a backup.")
                    .arg(QLocale().formattedDataSize(archiveSize));
        }
        packed += entry.compressedSize;
        if (entry.size < 0 || entry.size > largestUnpackedSize(entry))
            return tooLargeForItsSize(entry.size);
        total += entry.size;
    }
    const QStorageInfo storage(folder);
    // Room for the unpacked files and the copy that is checked before use.
    const qint64 needed = 2 * total + unpackMargin;
    if (storage.isValid() && storage.bytesAvailable() < needed) {
        return QCoreApplication::translate("Backups",
                                           "This backup cannot be restored: it needs %1 of free "
                                           "disk space, but only %2 is free.")
                .arg(QLocale().formattedDataSize(needed),
                     QLocale().formattedDataSize(storage.bytesAvailable()));
    }
    return QString();
}

qint64 Backups::unpackRoom(const QString &folder)
{
    const QStorageInfo storage(folder);
    if (!storage.isValid())
        return -1;
    // The same room unpackProblem() asks for, counted from the other end.
    return qMax<qint64>(0, (storage.bytesAvailable() - unpackMargin) / 2);
}

QString Backups::unpackedProblem(const Corvanta::QZipReader::FileInfo &entry, qint64 written,
                                 qint64 totalWritten, qint64 room)
{
    // The declared size passed the ratio check, so an entry held to it is
    // held to the ratio too; both are checked in case that ever changes.
    if (written > largestUnpackedSize(entry))
        return tooLargeForItsSize(written);
    if (written > entry.size) {
        return QCoreApplication::translate("Backups",
                                           "This backup cannot be restored: \"%1\" unpacks to "
                                           "more than the %2 it declares. The file is damaged or "
                                           "not a backup.")
                .arg(entry.filePath, QLocale().formattedDataSize(entry.size));
    }
    if (room >= 0 && totalWritten > room) {
        return QCoreApplication::translate("Backups",
                                           "This backup cannot be restored: it unpacks to more "
                                           "than the %1 of free disk space it may use.")
                .arg(QLocale().formattedDataSize(room));
    }
    return QString();
}
