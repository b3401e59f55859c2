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

// Why the entries of an archive of the given size cannot be unpacked into
// the folder, for the user; empty when they can. Entries that claim to store
// more than the archive holds or to unpack to far more than they store (an
// archive made to fill the disk or the memory) and entries that would not
// fit the free space are refused before anything is written.
QString unpackProblem(const QList<Corvanta::QZipReader::FileInfo> &entries, qint64 archiveSize,
                      const QString &folder);

// How many bytes may be unpacked into the folder: what is free, less room
// for the copy that is checked before use. -1 when the free space is unknown.
qint64 unpackRoom(const QString &folder);

// Why unpacking must stop, for the user, once `written` bytes of the entry
// and `totalWritten` of all entries are out; empty while it may go on. The
// sizes an archive declares are only claims: the bytes actually written may
// pass neither the entry's declared size, nor what an entry of its stored
// size can hold, nor the room the folder had (-1: unknown) when it began.
QString unpackedProblem(const Corvanta::QZipReader::FileInfo &entry, qint64 written,
                        qint64 totalWritten, qint64 room);

} // namespace Backups
