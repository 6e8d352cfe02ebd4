#include "shell/SettingsCipher.h"

#include "shell/Log.h"

#include <QByteArray>
#include <QStringDecoder>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>

#include <array>

namespace {

const QString LogTag = QStringLiteral("SettingsCipher");

constexpr int BlockSize = BLOWFISH_BLOCK_SIZE;

// The fixed chaining vector, in stored order.
constexpr std::array<uint8_t, BlockSize> InitialVector = {0x3d, 0x09, 0xe2, 0xb1, 0x7f, 0x5c, 0x6e, 0x40};

// The key schedule of the key's UTF-8 bytes. Blowfish uses the key bytes cyclically,
// so any length from one byte on is valid (bytes past the 72nd have no effect).
blowfish_ctx KeySchedule(const QString& key)
{
    const QByteArray bytes = key.toUtf8();
    if (bytes.isEmpty())
        throw ESettingCipherError(QStringLiteral("The cipher key is empty."));
    blowfish_ctx ctx;
    // The result only flags a weak key, whose schedule is still the standard one.
    (void)blowfish_set_key(&ctx, size_t(bytes.size()), reinterpret_cast<const uint8_t*>(bytes.constData()));
    return ctx;
}

void Encipher(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

void Decipher(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_decrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

std::optional<QString> Malformed(const QString& reason)
{
    WriteLog(LogTag, QStringLiteral("stored text is no cipher text; read as no value. (%1)").arg(reason));
    return std::nullopt;
}

}  // namespace

QString EncryptSettingText(const QString& src, const QString& key)
{
    const blowfish_ctx ctx = KeySchedule(key);
    QByteArray plain = src.toUtf8();
    const int pad = BlockSize - int(plain.size() % BlockSize);
    plain.append(pad, char(pad));

    QByteArray cipher(plain.size(), Qt::Uninitialized);
    std::array<uint8_t, BlockSize> iv = InitialVector;  // the chaining advances it
    cbc_encrypt(&ctx, Encipher, BlockSize, iv.data(), size_t(plain.size()),
                reinterpret_cast<uint8_t*>(cipher.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
    return QString::fromLatin1(cipher.toBase64());
}

std::optional<QString> DecryptSettingText(const QString& src, const QString& key)
{
    const blowfish_ctx ctx = KeySchedule(key);
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(src.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1() turns characters above U+00FF into '?', which Base64 refuses.
    if (!decoded)
        return Malformed(QStringLiteral("not Base64"));
    const QByteArray& cipher = *decoded;
    if (cipher.isEmpty() || cipher.size() % BlockSize != 0)
        return Malformed(QStringLiteral("length %1 is no whole number of blocks").arg(cipher.size()));

    QByteArray plain(cipher.size(), Qt::Uninitialized);
    std::array<uint8_t, BlockSize> iv = InitialVector;  // the chaining advances it
    cbc_decrypt(&ctx, Decipher, BlockSize, iv.data(), size_t(cipher.size()),
                reinterpret_cast<uint8_t*>(plain.data()), reinterpret_cast<const uint8_t*>(cipher.constData()));

    const int pad = uchar(plain.back());
    if (pad < 1 || pad > BlockSize)
        return Malformed(QStringLiteral("padding count %1").arg(pad));
    for (qsizetype i = plain.size() - pad; i < plain.size(); ++i)
        if (uchar(plain[i]) != pad)
            return Malformed(QStringLiteral("padding bytes differ from their count"));
    plain.chop(pad);

    // A leading U+FEFF is part of the text, not a byte-order mark to drop.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = utf8.decode(plain);
    if (utf8.hasError())
        return Malformed(QStringLiteral("not UTF-8"));
    return text;
}
