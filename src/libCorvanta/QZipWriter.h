#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <memory>

namespace Corvanta {

// Writes a standard zip archive (deflated entries, UTF-8 names) to a file or
// an open, seekable device.
class QZipWriter
{
public:
    enum Status { NoError, FileWriteError, FileOpenError, FilePermissionsError, FileError };

    explicit QZipWriter(const QString &path,
                        QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Truncate);
    explicit QZipWriter(QIODevice *device);
    ~QZipWriter();

    QZipWriter(const QZipWriter &) = delete;
    QZipWriter &operator=(const QZipWriter &) = delete;

    bool isWritable() const;
    // The first error met; later calls do nothing once one is set.
    Status status() const;

    void addFile(const QString &name, const QByteArray &data);
    void addFile(const QString &name, QIODevice *device);
    void addDirectory(const QString &name);
    // Writes the central directory. Called by the destructor when needed.
    void close();

private:
    class Private;
    std::unique_ptr<Private> d;
};

} // namespace Corvanta
