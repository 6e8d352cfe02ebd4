/*
 * Builds, reads and sends the blocks that one process hands to another through THandOverClient.
 * The encoders and decoders are plain conversions without shared state; the senders differ in how
 * they report failure. CopyDataToHWnd rethrows whatever goes wrong as EOqCopyDataError, while
 * SendHandOverNotice turns it into false.
 */
#include "shell/CopyData.h"

#include "platform/HandOver.h"

#include <QtEndian>

namespace {

// The literal macro takes the length from the array, so the zero bytes at both ends count: 11
// bytes. With at most 400 bytes of text a notice stays at 411, well below 1024.
const QByteArray kNoticeMarker = QByteArrayLiteral("\0TC-NOTICE\0");
constexpr qsizetype kMaxNoticeBytes = 400;

[[noreturn]] void RaiseWrapped(const QString& className, const QString& message)
{
    throw EOqCopyDataError(QStringLiteral("%1 でエラーが発生しました。\r\n\r\n%2\r\n%3\r\n")
                               .arg(QStringLiteral("CopyDataToHWnd"), className, message));
}

}  // namespace

QByteArray EncodeCopyDataBlock(const QString& text)
{
    // Counted in UTF-16 units: 511 of them fill 1022 bytes and leave two for the terminating zero.
    // A character outside the basic plane counts as two.
    if (text.size() > kCopyDataMaxChars)
        throw EOqCopyDataError(
            QStringLiteral("The text of %1 characters does not fit the hand-over block.").arg(text.size()));
    QByteArray block(kCopyDataBlockSize, '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text[i].unicode(), block.data() + 2 * i);
    return block;
}

QString DecodeCopyDataBlock(const QByteArray& block)
{
    QString text;
    for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
        const char16_t c = qFromLittleEndian<quint16>(block.constData() + i);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

int CopyDataToHWnd(const QString& target, const QString& text, int timeoutMs)
{
    try {
        if (target.isEmpty())
            throw EOqCopyDataError(QStringLiteral("TargetHWnd = 0"));
        // Encoding happens inside the try, so a text that is too long is reported in the same
        // wrapped form as a failed send. An answer of 0 and no answer both return 0.
        const std::optional<qint32> answer = THandOverClient::Send(target, EncodeCopyDataBlock(text), timeoutMs);
        return answer ? int(*answer) : 0;
    } catch (...) {
        const TExceptionInfo caught = DescribeCurrentException();
        RaiseWrapped(caught.ClassName, caught.Message);
    }
}

bool ActivateHandOverTarget(const QString& target, int timeoutMs)
{
    return !target.isEmpty() && THandOverClient::Send(target, QByteArray(), timeoutMs).has_value();
}

QByteArray EncodeHandOverNotice(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() > kMaxNoticeBytes) {
        // Cut on a character boundary.
        bytes.truncate(kMaxNoticeBytes);
        // Drops trailing continuation bytes, then the lead byte they belonged to. With three-byte
        // characters, 400 bytes hold 133 of them and one lone lead byte; removing that leaves 399.
        while (!bytes.isEmpty() && (quint8(bytes.back()) & 0xC0) == 0x80)
            bytes.chop(1);
        if (!bytes.isEmpty() && quint8(bytes.back()) >= 0xC0)
            bytes.chop(1);
    }
    return kNoticeMarker + bytes;
}

bool DecodeHandOverNotice(const QByteArray& block, QString& text)
{
    // A block of full size is never taken for a notice, whatever it begins with; text is left
    // untouched when the result is false.
    if (block.size() >= kCopyDataBlockSize || !block.startsWith(kNoticeMarker))
        return false;
    text = QString::fromUtf8(block.mid(kNoticeMarker.size()));
    return true;
}

bool SendHandOverNotice(const QString& target, const QString& text, int timeoutMs)
{
    try {
        return !target.isEmpty() && THandOverClient::Send(target, EncodeHandOverNotice(text), timeoutMs).has_value();
    } catch (...) {
        return false;
    }
}
