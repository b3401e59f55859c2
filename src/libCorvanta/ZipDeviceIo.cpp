#include "ZipDeviceIo.h"

#include <QIODevice>

namespace {

QIODevice *deviceOf(voidpf stream)
{
    return static_cast<QIODevice *>(stream);
}

voidpf zipDeviceOpen(voidpf, const void *filename, int)
{
    // The "file name" minizip passes through is the already open device.
    return const_cast<void *>(filename);
}

uLong zipDeviceRead(voidpf, voidpf stream, void *buffer, uLong size)
{
    const qint64 n = deviceOf(stream)->read(static_cast<char *>(buffer), static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}

uLong zipDeviceWrite(voidpf, voidpf stream, const void *buffer, uLong size)
{
    const qint64 n = deviceOf(stream)->write(static_cast<const char *>(buffer),
                                             static_cast<qint64>(size));
    return n < 0 ? 0 : static_cast<uLong>(n);
}

ZPOS64_T zipDeviceTell(voidpf, voidpf stream)
{
    return static_cast<ZPOS64_T>(deviceOf(stream)->pos());
}

long zipDeviceSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    QIODevice *device = deviceOf(stream);
    qint64 target = static_cast<qint64>(offset);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        break;
    case ZLIB_FILEFUNC_SEEK_CUR:
        target += device->pos();
        break;
    case ZLIB_FILEFUNC_SEEK_END:
        target += device->size();
        break;
    default:
        return -1;
    }
    return device->seek(target) ? 0 : -1;
}

int zipDeviceClose(voidpf, voidpf)
{
    // The owner of the device closes it.
    return 0;
}

int zipDeviceError(voidpf, voidpf)
{
    return 0;
}

} // namespace

zlib_filefunc64_def ZipDeviceIo::functions()
{
    zlib_filefunc64_def functions;
    functions.zopen64_file = zipDeviceOpen;
    functions.zread_file = zipDeviceRead;
    functions.zwrite_file = zipDeviceWrite;
    functions.ztell64_file = zipDeviceTell;
    functions.zseek64_file = zipDeviceSeek;
    functions.zclose_file = zipDeviceClose;
    functions.zerror_file = zipDeviceError;
    functions.opaque = nullptr;
    return functions;
}
