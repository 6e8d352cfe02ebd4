// Reads arbitrary bytes as a construction cache file. The reader never raises and
// never reads past the end; what it keeps is written back in the current form, which
// reads again to the same entries and the same bytes.

#include "album/KoujiCache.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TKoujiCache cache;
    const TKoujiCacheLoad result = cache.FromBytes(input);
    if (result == TKoujiCacheLoad::NotFound || (result == TKoujiCacheLoad::Foreign && cache.Count() != 0))
        __builtin_trap();
    const QByteArray saved = cache.ToBytes();
    TKoujiCache again;
    if (again.FromBytes(saved) != TKoujiCacheLoad::Loaded || again.Count() != cache.Count())
        __builtin_trap();
    if (again.ToBytes() != saved)
        __builtin_trap();
    return 0;
}
