#include "shell/SettingsCipher.h"

#include <QByteArray>
#include <gtest/gtest.h>
#include <nettle/blowfish.h>
#include <nettle/cbc.h>

namespace {

const QString StoreKey = QStringLiteral("Qemblorix");

void Encipher(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src)
{
    blowfish_encrypt(static_cast<const blowfish_ctx*>(ctx), length, dst, src);
}

// Base64 of the given whole blocks enciphered in CBC with the settings vector and no
// padding added: lets a test build cipher texts with any last block.
QString RawCbcBase64(const QByteArray& blocks, const QByteArray& key)
{
    blowfish_ctx ctx;
    blowfish_set_key(&ctx, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
    uint8_t iv[8] = {0x3d, 0x09, 0xe2, 0xb1, 0x7f, 0x5c, 0x6e, 0x40};
    QByteArray out(blocks.size(), '\0');
    cbc_encrypt(&ctx, Encipher, 8, iv, size_t(blocks.size()), reinterpret_cast<uint8_t*>(out.data()),
                reinterpret_cast<const uint8_t*>(blocks.constData()));
    return QString::fromLatin1(out.toBase64());
}

TEST(SettingsCipher, BlowfishMatchesPublishedVectors)
{
    // Eric Young's test set: 8-byte keys, then the variable key lengths over one block.
    struct Case {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4ef997456198dd78"},
        {"ffffffffffffffff", "ffffffffffffffff", "51866fd5b85ecb8a"},
        {"3000000000000000", "1000000000000001", "7d856f9a613063f2"},
        {"0123456789abcdef", "1111111111111111", "61f9c3802281b096"},
        {"fedcba9876543210", "0123456789abcdef", "0aceab0fc6a0a28d"},
        {"7ca110454a1a6e57", "01a1d6d039776742", "59c68245eb05282b"},
        {"f0", "fedcba9876543210", "f9ad597c49db005e"},
        {"f0e1d2c3b4a5968778", "fedcba9876543210", "15750e7a4f4ec577"},
        {"f0e1d2c3b4a5968778695a4b3c2d1e0f0011223344556677", "fedcba9876543210", "05044b62fa52d080"},
    };
    for (const Case& c : cases) {
        const QByteArray key = QByteArray::fromHex(c.key);
        const QByteArray plain = QByteArray::fromHex(c.plain);
        blowfish_ctx ctx;
        blowfish_set_key(&ctx, size_t(key.size()), reinterpret_cast<const uint8_t*>(key.constData()));
        QByteArray out(8, '\0');
        blowfish_encrypt(&ctx, 8, reinterpret_cast<uint8_t*>(out.data()), reinterpret_cast<const uint8_t*>(plain.constData()));
        EXPECT_EQ(out.toHex(), QByteArray(c.cipher)) << c.key;
    }
}

TEST(SettingsCipher, MatchesAnIndependentImplementation)
{
    // From: printf '%s' TEXT | openssl enc -bf-cbc -provider legacy -provider default
    //   -K 546f76656c696e436f6e6e6563743230 -iv 3d09e2b17f5c6e40 -base64 -A
    // (the key is the 16 ASCII bytes "TovelinConnect20"; openssl pads shorter -K keys with zeros).
    const QString key = QStringLiteral("TovelinConnect20");
    const QString text = QStringLiteral("工事黒板 proxy-user #17");
    const QString golden = QStringLiteral("Fj4fj8madWwAQT/+RTNqRsqVFx7Uo53nAi3mERun7mc=");
    EXPECT_EQ(EncryptSettingText(text, key), golden);
    EXPECT_EQ(DecryptSettingText(golden, key), text);
    EXPECT_EQ(EncryptSettingText(QString(), key), QStringLiteral("TE2dbnLIPYc="));
}

TEST(SettingsCipher, RoundTripsEveryLengthWithStandardPadding)
{
    const QString ascii = QStringLiteral("abcdefghijklmnopq");
    const QString japanese = QStringLiteral("工事黒板の写真台帳と出来形を管理する");
    for (int n = 0; n <= 17; ++n) {
        for (const QString& text : {ascii.left(n), japanese.left(n)}) {
            const QString stored = EncryptSettingText(text, StoreKey);
            const int bytes = int(text.toUtf8().size());
            EXPECT_EQ(QByteArray::fromBase64(stored.toLatin1()).size(), 8 * ((bytes + 8) / 8)) << n;
            EXPECT_EQ(EncryptSettingText(text, StoreKey), stored) << "same text, same stored form";
            EXPECT_EQ(DecryptSettingText(stored, StoreKey), text) << n;
        }
    }
    // The padding is n bytes of the value n; a whole block of 8 when the text fills its blocks.
    EXPECT_EQ(EncryptSettingText(QStringLiteral("abc"), StoreKey), RawCbcBase64("abc\5\5\5\5\5", "Qemblorix"));
    EXPECT_EQ(EncryptSettingText(QStringLiteral("12345678"), StoreKey),
              RawCbcBase64(QByteArray("12345678") + QByteArray(8, '\x08'), "Qemblorix"));
    const QString empty = EncryptSettingText(QString(), StoreKey);
    EXPECT_EQ(empty.size(), 12);
    EXPECT_TRUE(empty.endsWith(QLatin1Char('=')));
    // A leading U+FEFF belongs to the text; characters beyond the BMP come back whole.
    for (const QString& text : {QStringLiteral("\uFEFFmemo"), QStringLiteral("𠀋野家")})
        EXPECT_EQ(DecryptSettingText(EncryptSettingText(text, StoreKey), StoreKey), text);
}

TEST(SettingsCipher, MalformedStoredTextsGiveNoValue)
{
    const QByteArray key("Qemblorix");
    struct Case {
        const char* label;
        QString stored;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"not Base64", QStringLiteral("@@@@####")},
        {"Base64 of characters beyond Latin-1", QStringLiteral("工事黒板")},
        {"seven bytes", QString::fromLatin1(QByteArray(7, 'x').toBase64())},
        {"nine bytes", QString::fromLatin1(QByteArray(9, 'x').toBase64())},
        {"padding count 0", RawCbcBase64(QByteArray("abcdefg") + '\0', key)},
        {"padding count 9", RawCbcBase64(QByteArray("abcdefg\x09", 8), key)},
        {"padding count beyond the block", RawCbcBase64(QByteArray("abcdefg\xff", 8), key)},
        {"padding bytes differ from the count", RawCbcBase64(QByteArray("abcde\x02\x03\x03", 8), key)},
        {"not UTF-8", RawCbcBase64(QByteArray("\xff\xfe\x80\x05\x05\x05\x05\x05", 8), key)},
        {"another key", EncryptSettingText(QStringLiteral("secret"), QStringLiteral("KwamDelbarn"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecryptSettingText(c.stored, QString::fromLatin1(key)), std::nullopt) << c.label;
}

TEST(SettingsCipher, KeysOfAnyLengthButEmpty)
{
    // Blowfish takes its key bytes cyclically: one byte and more than 72 bytes are valid.
    for (const QString& key : {QStringLiteral("k"), QString(100, QLatin1Char('z')), QStringLiteral("鍵")})
        EXPECT_EQ(DecryptSettingText(EncryptSettingText(QStringLiteral("text"), key), key), QStringLiteral("text"));

    EXPECT_THROW(EncryptSettingText(QStringLiteral("x"), QString()), ESettingCipherError);
    EXPECT_THROW(DecryptSettingText(QStringLiteral("TE2dbnLIPYc="), QString()), ESettingCipherError);
}

}  // namespace
