#pragma once

#include <QList>
#include <QString>

#include "libCorvanta/QZipReader.h"

// Names shared by everything that writes or reads backups: the entries of a
// backup and the rotating slot folders of the automatic backups.
namespace Backups {

extern const char *const OLD_INFORMATION_FILE;
extern const char *const NEW_INFORMATION_FILE;
extern const char *const DATABASE_FILE;
extern const char *const MONITOR_FILE;

// "backupSlot" and the number; slot 1 is the newest.
QString slotNameById(int id);
QString slotPath(int id);
// The "backups" folder of the open library's data directory, or the data
// location when no library is open.
QString backupsLocation();

// Why the entries cannot be unpacked into the folder, for the user; empty
// when they can. Entries that claim far more than they store (an archive
// made to fill the disk or the memory) and entries that would not fit the
// free space are refused before anything is written.
QString unpackProblem(const QList<Corvanta::QZipReader::FileInfo> &entries, const QString &folder);

} // namespace Backups
