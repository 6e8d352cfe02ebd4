// Decodes arbitrary UTF-16 text through both URL decoders. The buffer gets exactly the
// decoded units (every one of them, a leading U+FEFF or U+FFFE included), a text
// without "%" decodes to itself, and percent-encoded UTF-8 of any text decodes back to
// that text.

#include "FuzzCheck.h"
#include "shell/UrlDecode.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

void CheckBuffer(qint64 (*decode)(const char16_t*, void*, qint64&), const QString& text, const QString& expected)
{
    std::vector<char> buffer(size_t(expected.size()) * 2 + 8, 'x');
    qint64 length = qint64(buffer.size());
    const qint64 bytes = decode(reinterpret_cast<const char16_t*>(text.utf16()), buffer.data(), length);
    if (text.isEmpty()) {
        FUZZ_CHECK(bytes == 0);
        return;
    }
    FUZZ_CHECK(bytes == qint64(expected.size()) * 2);
    FUZZ_CHECK(length == bytes);
    FUZZ_CHECK(std::memcmp(buffer.data(), expected.utf16(), size_t(bytes)) == 0);
    // A buffer that is not larger takes nothing.
    qint64 small = bytes;
    FUZZ_CHECK(decode(reinterpret_cast<const char16_t*>(text.utf16()), buffer.data(), small) == bytes && small == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The units up to the first zero unit, as the tablet hands them over.
    QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);

    const QString decoded = URLDecode(text);
    if (!text.contains(QLatin1Char('%')))
        FUZZ_CHECK(decoded == text);
    CheckBuffer(&URLDecodeToBuffer, text, decoded);
    CheckBuffer(&DescrambleURLDecodeToBuffer, text, URLDecode(DescrambleText(text)));

    // Well-formed text (no lone surrogates) survives encoding and decoding.
    const QString wellFormed = QString::fromUtf8(text.toUtf8());
    if (wellFormed == text)
        FUZZ_CHECK(URLDecode(QString::fromLatin1(QUrl::toPercentEncoding(text))) == text);
    return 0;
}
