#include "Backups.h"

#include <QDir>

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
