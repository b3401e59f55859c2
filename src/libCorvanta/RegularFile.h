#pragma once

#include <QFile>
#include <QString>

// A file that opens for reading only when it is a regular file. Paths come
// from libraries, imports and watched folders; a FIFO in a file's place
// would make a plain open wait for a writer for ever, and a device such as
// /dev/zero never ends. So the path is opened without blocking and checked
// on the descriptor (no one can swap it between check and read), and a
// FIFO, device or socket is refused with a warning in the log naming it.
// Opening for writing is QFile's own.
class RegularFile : public QFile
{
public:
    explicit RegularFile(const QString &path);

    bool open(OpenMode mode) override;
    // The path, also while open (QFile forgets it when opened on a
    // descriptor; readers look for files beside it).
    QString fileName() const override;

    // A path that opens the file the descriptor reads, whatever its name
    // names by now: for libraries that take a path, never a descriptor.
    static QString descriptorPath(int descriptor);
    // The descriptor path of an open file (this class's or a plain QFile),
    // its name while closed.
    static QString openedPath(const QFile &file);

    // Copies the regular file at the source, read through the descriptor
    // checked, to a new file with its permissions; false for anything else
    // (a FIFO, a device) and when the destination exists. A failed copy
    // leaves no destination behind.
    static bool copyRegular(const QString &source, const QString &destination);

    // Whether the path names a regular file that can be opened for reading
    // (links followed), with the same check and warning; for paths handed on
    // to code that opens them itself.
    static bool isReadable(const QString &path);

    // After a failed open: the file is there but this process may not read
    // it (not a missing file, nor one of another kind).
    bool wasDenied() const { return m_denied; }

private:
    QString m_path;
    bool m_denied = false;
};
