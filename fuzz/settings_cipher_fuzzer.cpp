// Enciphers arbitrary text and deciphers it again; deciphering arbitrary stored forms
// gives a value or nothing, and a value it gives enciphers to a form that deciphers to
// the same value.

#include "FuzzCheck.h"
#include "shell/SettingsCipher.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString key = QStringLiteral("Fz7#kQ2");
    const QString text = QString::fromUtf8(bytes);
    const QString stored = EncryptSettingText(text, key);
    FUZZ_CHECK(DecryptSettingText(stored, key) == text);
    FUZZ_CHECK(EncryptSettingText(text, key) == stored);

    if (const std::optional<QString> value = DecryptSettingText(QString::fromLatin1(bytes), key))
        FUZZ_CHECK(DecryptSettingText(EncryptSettingText(*value, key), key) == value);
    return 0;
}
