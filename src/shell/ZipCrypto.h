#pragma once
// The traditional PKWARE stream cipher of zip entries, for entries that are compressed
// and enciphered on worker threads before the archive is written (the zip library
// enciphers only while it writes, on one thread). One object enciphers one entry.

#include <QByteArray>
#include <cstdint>

class TZipCryptoEncoder {
public:
    // The size of the header in front of every enciphered entry.
    static constexpr int HeaderSize = 12;

    // Keys taken from the password's bytes.
    explicit TZipCryptoEncoder(const QByteArray& password);

    // Enciphers the entry's header in place: HeaderSize bytes, the first eleven random,
    // the last the high byte of the entry's CRC-32, which readers check the password
    // against (the local header carries the CRC, no data descriptor).
    void EncodeHeader(char* header, std::uint32_t crc);

    // Enciphers the next length bytes of the entry in place.
    void Encode(char* data, std::size_t length);

private:
    void UpdateKeys(std::uint8_t plain);

    std::uint32_t FKey0 = 0x12345678u;
    std::uint32_t FKey1 = 0x23456789u;
    std::uint32_t FKey2 = 0x34567890u;
};
