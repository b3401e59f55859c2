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

QString Backups::unpackProblem(const QList<Corvanta::QZipReader::FileInfo> &entries,
                               const QString &folder)
{
    // A library compresses a few times at most (an encrypted one not at
    // all); a thousandfold entry is a zip bomb or damage.
    const qint64 maxRatio = 200;
    qint64 total = 0;
    for (const Corvanta::QZipReader::FileInfo &entry : entries) {
        if (entry.size < 0 || entry.size > maxRatio * qMax<qint64>(entry.compressedSize, 1024)) {
            return QCoreApplication::translate(
                           "Backups",
                           "This backup cannot be restored: it claims to unpack to %1, far more "
                           "than a backup of its size can hold. The file is damaged or not a "
                           "backup.")
                    .arg(QLocale().formattedDataSize(entry.size));
        }
        total += entry.size;
    }
    const QStorageInfo storage(folder);
    // Room for the unpacked files and the copy that is checked before use.
    const qint64 needed = 2 * total + (16 << 20);
    if (storage.isValid() && storage.bytesAvailable() < needed) {
        return QCoreApplication::translate("Backups",
                                           "This backup cannot be restored: it needs %1 of free "
                                           "disk space, but only %2 is free.")
                .arg(QLocale().formattedDataSize(needed),
                     QLocale().formattedDataSize(storage.bytesAvailable()));
    }
    return QString();
}
