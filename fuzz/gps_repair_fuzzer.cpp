// Checks and repairs arbitrary bytes as a photo's GPS data: no read or write outside the
// photo, the size never changes, and a repair either leaves a photo whose check finds no
// error or leaves the bytes as they were.

#include "FuzzCheck.h"
#include "photo/ByteReader.h"
#include "photo/RecoverGPS.h"

#include <QBuffer>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray original(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray bytes = original;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadWrite);
    bool hasError = false;
    try {
        hasError = TRecoverGPS::HasGPSTagError(buffer);
    } catch (const Exception&) {
        return 0;
    }
    bool repaired = false;
    try {
        repaired = TRecoverGPS::RecoverGPSTagError(buffer);
    } catch (const Exception&) {
        FUZZ_CHECK(bytes == original);
        return 0;
    }
    FUZZ_CHECK(bytes.size() == original.size());
    if (!repaired) {
        FUZZ_CHECK(bytes == original);
        return 0;
    }
    // Only a damaged photo is repaired, and then its check finds nothing.
    FUZZ_CHECK(hasError);
    FUZZ_CHECK(!TRecoverGPS::HasGPSTagError(buffer));
    return 0;
}
