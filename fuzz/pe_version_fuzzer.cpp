// Reads arbitrary bytes as a PE image and takes its "FileVersion" text: no read outside
// the image (the sanitizers watch), and a text no longer than the image could hold.

#include "album/FileVersionSource.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray image = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString version = ReadPeFileVersion(image);
    if (version.size() * 2 > image.size() || version.contains(QChar(0)))
        __builtin_trap();
    return 0;
}
