// Reads arbitrary bytes as a settings hive file, writes the tree and reads it again:
// the second reading finds no bad line and the same tree, and writing it again gives
// the same bytes.

#include "platform/RegKey.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const THiveText first = ParseHive(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = SerializeHive(first.Root);
    const THiveText again = ParseHive(written);
    if (!again.Errors.isEmpty() || !SameTree(first.Root, again.Root))
        __builtin_trap();
    if (SerializeHive(again.Root) != written)
        __builtin_trap();
    return 0;
}
