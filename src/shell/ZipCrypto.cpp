/*
 * Enciphers one zip entry with three running 32-bit keys. The constructor mixes the password into
 * them, EncodeHeader must come next, and the Encode calls follow in data order, because each plain
 * byte changes the keys for the byte after it.
 */
#include "shell/ZipCrypto.h"

#include <QRandomGenerator>
#include <cstring>
#include <zlib.h>

namespace {

// zlib's CRC-32 table, for the byte-wise updates of the keys.
const z_crc_t* CrcTable()
{
    static const z_crc_t* table = get_crc_table();
    return table;
}

inline std::uint32_t CrcByte(std::uint32_t crc, std::uint8_t byte, const z_crc_t* table)
{
    return table[(crc ^ byte) & 0xffu] ^ (crc >> 8);
}

}  // namespace

TZipCryptoEncoder::TZipCryptoEncoder(const QByteArray& password)
{
    for (char c : password)
        UpdateKeys(std::uint8_t(c));
}

void TZipCryptoEncoder::UpdateKeys(std::uint8_t plain)
{
    const z_crc_t* table = CrcTable();
    FKey0 = CrcByte(FKey0, plain, table);
    FKey1 = (FKey1 + (FKey0 & 0xffu)) * 134775813u + 1u;
    FKey2 = CrcByte(FKey2, std::uint8_t(FKey1 >> 24), table);
}

void TZipCryptoEncoder::EncodeHeader(char* header, std::uint32_t crc)
{
    quint32 random[HeaderSize / 4];
    QRandomGenerator::system()->fillRange(random);
    std::memcpy(header, random, HeaderSize - 1);
    // The check byte takes the place left by the eleven random ones: a crc of 0xA1B2C3D4 gives
    // 0xA1.
    header[HeaderSize - 1] = char(crc >> 24);
    Encode(header, HeaderSize);
}

void TZipCryptoEncoder::Encode(char* data, std::size_t length)
{
    const z_crc_t* table = CrcTable();
    std::uint32_t key0 = FKey0, key1 = FKey1, key2 = FKey2;
    auto* bytes = reinterpret_cast<std::uint8_t*>(data);
    for (std::size_t i = 0; i < length; ++i) {
        const std::uint32_t temp = (key2 | 2u) & 0xffffu;
        // Saved before the byte is overwritten, since the keys advance on the plain value.
        const std::uint8_t plain = bytes[i];
        bytes[i] = std::uint8_t(plain ^ std::uint8_t((temp * (temp ^ 1u)) >> 8));
        key0 = CrcByte(key0, plain, table);
        key1 = (key1 + (key0 & 0xffu)) * 134775813u + 1u;
        key2 = CrcByte(key2, std::uint8_t(key1 >> 24), table);
    }
    // Stored back so that the next call continues the key stream where this one stopped.
    FKey0 = key0;
    FKey1 = key1;
    FKey2 = key2;
}
