#pragma once

#include <minizip/ioapi.h>

class QIODevice;

// minizip reads and writes through these callbacks, so archives can live in
// any seekable QIODevice (a file, or a buffer in memory).
namespace ZipDeviceIo {

zlib_filefunc64_def functions();

} // namespace ZipDeviceIo
