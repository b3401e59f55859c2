#pragma once

#include "libCorvanta/OsError.h"

#include <QByteArray>
#include <QDir>
#include <QString>

class QIODevice;

// File and folder helpers; each reports whether it succeeded.
namespace FileSystemUtils {

bool copy(const QString &source, const QString &destination);
// Replaces an existing destination file in one step (POSIX rename).
bool rename(const QString &source, const QString &destination);

OsError removeFile(const QString &path);
// Like removeFile, but a missing file is no error.
OsError removeFileIfExists(const QString &path);
// True also when the folder does not exist.
bool recursiveRemoveDir(const QString &path);
bool removeDirContents(const QString &path);
bool mkpath(const QString &path);
// A folder only the user may enter (0700), whatever the umask; made when
// missing, tightened when it exists.
bool mkPrivatePath(const QString &path);
// A file only the user may read and write (0600), whatever the umask: made
// empty when missing, tightened when it exists.
bool makePrivateFile(const QString &path);

// Writes the text as UTF-8, replacing the file's contents.
bool createFileWithText(const QString &path, const QString &text);
bool readFile(const QString &path, QByteArray *contents);
// The whole file (or Qt resource) as UTF-8 text; empty when unreadable.
QString readTextFile(const QString &path);
// The rest of an open device as UTF-8 text.
QString fastReadUtf8Text(QIODevice *device);

// Empty when the path does not exist.
QString canonicalPath(const QString &path);
QString absolutePath(const QString &path);
bool isAbsolutePath(const QString &path);

// A QTemporaryFile template in the temporary folder: prefix, random part,
// then ".suffix" when a suffix is given.
QString tempFileTemplate(const QString &prefix, const QString &suffix = QString());
// A path in the temporary folder that does not exist yet.
QString createTemporaryFileName(const QString &prefix, const QString &extension = QString());

// The folder object of a path, for walking its entries.
QDir createDir(const QString &path);

// Whether both name regular files with the same bytes; a FIFO, device or
// folder under either name is never opened to wait on and never equal.
bool fileContentsEqual(const QString &first, const QString &second);

} // namespace FileSystemUtils
