#pragma once
// Bounds-checked reading of a photo's bytes at absolute positions, little- or
// big-endian, over bytes in memory or a seekable device. Every position and size is
// computed in 64 bits; a read that would end past the data raises EReadError and
// reads nothing.

#include "platform/Exception.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>

// A read past the end of the data (or a device that fails to deliver).
TC_DECLARE_EXCEPTION(EReadError, Exception);

class TByteReader {
public:
    // The bytes must outlive the reader.
    explicit TByteReader(QByteArrayView data);
    // A random-access device (a file, a buffer). A QBuffer is read in place; other
    // devices through a window of a few tens of KiB, so reading the header of a
    // large file reads only its first block. The device's position is undefined
    // afterwards; callers that promise a position set it themselves.
    explicit TByteReader(QIODevice& device);
    TByteReader(const TByteReader&) = delete;
    TByteReader& operator=(const TByteReader&) = delete;

    qint64 Size() const { return FSize; }
    // Whether count bytes from pos lie inside the data (no overflow for any pos, count).
    bool Contains(qint64 pos, qint64 count) const { return pos >= 0 && count >= 0 && pos <= FSize && count <= FSize - pos; }

    void Read(qint64 pos, void* dest, qint64 count);
    QByteArray Bytes(qint64 pos, qint64 count);
    // Up to count bytes from pos (fewer at the end; none outside the data).
    QByteArray BytesUpTo(qint64 pos, qint64 count);
    quint8 U8(qint64 pos);
    quint16 U16(qint64 pos, bool bigEndian);
    quint32 U32(qint64 pos, bool bigEndian);

private:
    static constexpr qint64 kWindow = 64 * 1024;
    const char* Span(qint64 pos, qint64 count);
    [[noreturn]] void Fail(qint64 pos, qint64 count) const;

    const char* FData = nullptr;  // the whole data, when it is in memory
    QIODevice* FDevice = nullptr;
    qint64 FSize = 0;
    QByteArray FWindow;
    qint64 FWindowPos = -1;
};
