#include "QZipWriter.h"

#include "libCorvanta/ZipDeviceIo.h"

#include <QDateTime>
#include <QFile>

#include <minizip/zip.h>

#include <cstring>

namespace Corvanta {

class QZipWriter::Private
{
public:
    void open(QIODevice *openDevice, QIODevice::OpenMode mode)
    {
        device = openDevice;
        if (!device->isOpen() && !device->open(mode)) {
            auto *file = qobject_cast<QFileDevice *>(device);
            status = file && file->error() == QFileDevice::PermissionsError ? FilePermissionsError
                                                                            : FileOpenError;
            return;
        }
        if (!device->isWritable()) {
            status = FilePermissionsError;
            return;
        }
        zlib_filefunc64_def io = ZipDeviceIo::functions();
        archive = zipOpen2_64(device, APPEND_STATUS_CREATE, nullptr, &io);
        if (!archive)
            status = FileError;
    }

    bool beginEntry(const QString &name)
    {
        if (!archive || status != NoError)
            return false;
        zip_fileinfo info;
        std::memset(&info, 0, sizeof(info));
        const QDateTime now = QDateTime::currentDateTime();
        info.tmz_date.tm_year = static_cast<uInt>(now.date().year());
        info.tmz_date.tm_mon = static_cast<uInt>(now.date().month() - 1);
        info.tmz_date.tm_mday = static_cast<uInt>(now.date().day());
        info.tmz_date.tm_hour = static_cast<uInt>(now.time().hour());
        info.tmz_date.tm_min = static_cast<uInt>(now.time().minute());
        info.tmz_date.tm_sec = static_cast<uInt>(now.time().second());
        const bool isDir = name.endsWith(QLatin1Char('/'));
        // Unix permissions in the high half of the external attributes.
        info.external_fa = (isDir ? 040755u : 0100644u) << 16;
        const QByteArray encodedName = name.toUtf8();
        const int result = zipOpenNewFileInZip4_64(
            archive, encodedName.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
            isDir ? 0 : Z_DEFLATED, isDir ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS,
            DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8 /* made by Unix */,
            1 << 11 /* UTF-8 name */, 1 /* zip64 when needed */);
        if (result != ZIP_OK) {
            status = FileWriteError;
            return false;
        }
        return true;
    }

    void write(const char *data, qint64 size)
    {
        while (status == NoError && size > 0) {
            const unsigned chunk = static_cast<unsigned>(qMin<qint64>(size, 1 << 20));
            if (zipWriteInFileInZip(archive, data, chunk) != ZIP_OK)
                status = FileWriteError;
            data += chunk;
            size -= chunk;
        }
    }

    void endEntry()
    {
        if (zipCloseFileInZip(archive) != ZIP_OK && status == NoError)
            status = FileWriteError;
    }

    void close()
    {
        if (archive) {
            if (zipClose(archive, nullptr) != ZIP_OK && status == NoError)
                status = FileWriteError;
            archive = nullptr;
        }
        if (ownedFile && ownedFile->isOpen()) {
            if (!ownedFile->flush() && status == NoError)
                status = FileWriteError;
            ownedFile->close();
        }
    }

    std::unique_ptr<QFile> ownedFile;
    QIODevice *device = nullptr;
    zipFile archive = nullptr;
    Status status = NoError;
};

QZipWriter::QZipWriter(const QString &path, QIODevice::OpenMode mode)
    : d(new Private)
{
    d->ownedFile.reset(new QFile(path));
    d->open(d->ownedFile.get(), mode);
}

QZipWriter::QZipWriter(QIODevice *device)
    : d(new Private)
{
    if (!device) {
        d->status = FileOpenError;
        return;
    }
    d->open(device, QIODevice::WriteOnly);
}

QZipWriter::~QZipWriter()
{
    d->close();
}

bool QZipWriter::isWritable() const
{
    return d->archive != nullptr && d->status == NoError;
}

QZipWriter::Status QZipWriter::status() const
{
    return d->status;
}

void QZipWriter::addFile(const QString &name, const QByteArray &data)
{
    if (!d->beginEntry(name))
        return;
    d->write(data.constData(), data.size());
    d->endEntry();
}

void QZipWriter::addFile(const QString &name, QIODevice *device)
{
    if (!device || (!device->isOpen() && !device->open(QIODevice::ReadOnly))) {
        if (d->status == NoError)
            d->status = FileOpenError;
        return;
    }
    if (!d->beginEntry(name))
        return;
    char buffer[65536];
    qint64 n = 0;
    while ((n = device->read(buffer, sizeof(buffer))) > 0)
        d->write(buffer, n);
    if (n < 0 && d->status == NoError)
        d->status = FileError;
    d->endEntry();
}

void QZipWriter::addDirectory(const QString &name)
{
    const QString entry = name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/');
    if (d->beginEntry(entry))
        d->endEntry();
}

void QZipWriter::close()
{
    d->close();
}

} // namespace Corvanta
