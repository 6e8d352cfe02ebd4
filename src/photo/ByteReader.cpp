/*
 * Reads from one of two sources: bytes in memory through FData, or FDevice through a window that
 * is refilled on demand. Span does the range check and returns a pointer to the bytes, and the
 * number readers and Read build on it. A pointer into the window holds until the next refill, so
 * callers use it up at once.
 */
#include "photo/ByteReader.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>

TByteReader::TByteReader(QByteArrayView data) : FData(data.data()), FSize(data.size()) {}

TByteReader::TByteReader(QIODevice& device)
{
    if (auto* buffer = qobject_cast<QBuffer*>(&device)) {
        // Points into the buffer's own bytes, which must stay unchanged while this reader is in
        // use.
        FData = buffer->buffer().constData();
        FSize = buffer->buffer().size();
    } else {
        FDevice = &device;
        // Size 0 for a sequential device makes every read of one byte or more fail the range
        // check.
        FSize = device.isSequential() ? 0 : device.size();
    }
}

void TByteReader::Fail(qint64 pos, qint64 count) const
{
    throw EReadError(QStringLiteral("Stream read error (%1 bytes at %2 of %3)").arg(count).arg(pos).arg(FSize));
}

const char* TByteReader::Span(qint64 pos, qint64 count)
{
    if (!Contains(pos, count))
        Fail(pos, count);
    if (FData)
        return FData + pos;
    // Window at 1000 with 65536 bytes: 4 bytes from 1010 fit, as 10 <= 65532. A count above the
    // window's size makes the right side negative and the test false.
    if (FWindowPos >= 0 && pos >= FWindowPos && pos - FWindowPos <= FWindow.size() - count)
        return FWindow.constData() + (pos - FWindowPos);
    // Null means too large for the window; U8, U16 and U32 ask for 4 bytes at most and need no
    // check for it.
    if (count > kWindow)
        return nullptr;
    const qint64 length = std::min(kWindow, FSize - pos);
    FWindow.resize(length);
    // Cleared first, so a failed seek or read can't leave half-filled bytes passing as a valid
    // window.
    FWindowPos = -1;
    if (!FDevice->seek(pos) || FDevice->read(FWindow.data(), length) != length)
        Fail(pos, count);
    FWindowPos = pos;
    return FWindow.constData();
}

void TByteReader::Read(qint64 pos, void* dest, qint64 count)
{
    // Must come before Span: an empty view may have a null FData, and there is no device to fall
    // back on.
    if (count == 0 && Contains(pos, 0))
        return;
    if (const char* span = Span(pos, count)) {
        memcpy(dest, span, size_t(count));
        return;
    }
    // Larger than the window: straight from the device.
    if (!FDevice->seek(pos) || FDevice->read(static_cast<char*>(dest), count) != count)
        Fail(pos, count);
}

QByteArray TByteReader::Bytes(qint64 pos, qint64 count)
{
    // Checked before the allocation, so a bad count raises EReadError instead of reserving memory
    // for it.
    if (!Contains(pos, count))
        Fail(pos, count);
    QByteArray bytes(count, Qt::Uninitialized);
    Read(pos, bytes.data(), count);
    return bytes;
}

QByteArray TByteReader::BytesUpTo(qint64 pos, qint64 count)
{
    if (pos < 0 || pos >= FSize || count <= 0)
        return {};
    return Bytes(pos, std::min(count, FSize - pos));
}

quint8 TByteReader::U8(qint64 pos) { return quint8(*Span(pos, 1)); }

quint16 TByteReader::U16(qint64 pos, bool bigEndian)
{
    const char* p = Span(pos, 2);
    return bigEndian ? qFromBigEndian<quint16>(p) : qFromLittleEndian<quint16>(p);
}

quint32 TByteReader::U32(qint64 pos, bool bigEndian)
{
    const char* p = Span(pos, 4);
    return bigEndian ? qFromBigEndian<quint32>(p) : qFromLittleEndian<quint32>(p);
}
