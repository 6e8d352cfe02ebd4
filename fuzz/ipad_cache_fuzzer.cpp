// Reads arbitrary bytes as a tablet's import cache. The reader raises only the
// program's own exceptions, keeps nothing when it raises, and what it keeps is
// written back in the current form, which reads again to the same bytes.

#include "FuzzCheck.h"
#include "photo/IPadImageItems.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    TIPadImageItems items(QStringLiteral("SN"));
    try {
        items.FromBytes(input);
    } catch (const Exception&) {
        FUZZ_CHECK(items.Count() == 0);
        return 0;
    }
    const QByteArray saved = items.ToBytes();
    TIPadImageItems again(QStringLiteral("SN"));
    again.FromBytes(saved);
    FUZZ_CHECK(again.Count() == items.Count());
    FUZZ_CHECK(again.ToBytes() == saved);
    return 0;
}
