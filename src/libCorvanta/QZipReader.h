#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Corvanta {

// Reads a zip archive from a file or an open, seekable device.
class QZipReader
{
public:
    enum Status { NoError, FileReadError, FileOpenError, FilePermissionsError, FileError };

    struct FileInfo
    {
        QString filePath;
        bool isDir = false;
        bool isFile = false;
        qint64 size = 0;
        // The stored (compressed) size.
        qint64 compressedSize = 0;
        quint32 crc = 0;
        QDateTime lastModified;
    };

    explicit QZipReader(const QString &path);
    explicit QZipReader(QIODevice *device);
    ~QZipReader();

    QZipReader(const QZipReader &) = delete;
    QZipReader &operator=(const QZipReader &) = delete;

    bool isReadable() const;
    Status status() const;
    int count() const;
    // The entries in archive order.
    QList<FileInfo> fileInfoList() const;
    // Why the last reading of an entry failed.
    enum EntryError {
        EntryRead,
        NoSuchEntry,
        // It gave more bytes than it declares; reading stopped there.
        EntryLongerThanDeclared,
        // Fewer bytes than declared, a wrong check sum or broken data.
        EntryDamaged,
        // The receiver of the bytes stopped (a write failed).
        EntryNotTaken,
    };

    // An entry's bytes; empty when there is no such entry.
    QByteArray fileData(const QString &name) const;
    // Streams an entry into the open device, never holding it whole. False
    // when there is no such entry, when it gives more or fewer bytes than it
    // declares, when its check sum is wrong or when a write fails.
    bool extractEntry(const QString &name, QIODevice *out) const;
    // The same for a receiver of the pieces, which returns false to stop.
    bool extractEntry(const QString &name,
                      const std::function<bool(const char *data, int size)> &receiver) const;
    // Why the last fileData() or extractEntry() failed.
    EntryError entryError() const;
    // Writes every entry below the folder. Entries whose names would land
    // outside it (absolute, or climbing with "..") are refused, and make the
    // result false like any failed write.
    bool extractAll(const QString &directory) const;
    void close();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Corvanta
