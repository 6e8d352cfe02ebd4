/*
 * Draws a picture, lets Qt encode it as JPEG and then splices segments in behind the
 * start-of-image marker: XMP if wanted, EXIF, the variant's comment and the padding. The picture
 * data after them is left untouched. The padding has to come last, as it is worked out from the
 * size of everything before it.
 */
#include "support/PhotoJpeg.h"

#include "support/TestJpeg.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

namespace {

QImage Picture(const TPhotoJpegOptions& options)
{
    QImage image(options.Size, QImage::Format_RGB32);
    const int w = image.width();
    const int h = image.height();
    QPainter p(&image);
    // Sky, ground and a site hoarding, varied a little by the variant.
    QLinearGradient sky(0, 0, 0, h * 0.6);
    sky.setColorAt(0, QColor(120, 170, 225));
    sky.setColorAt(1, QColor(205, 225, 245));
    p.fillRect(0, 0, w, int(h * 0.6), sky);
    // The colour repeats after 40 variants; the comment segment added in PhotoJpeg still tells
    // those files apart.
    p.fillRect(0, int(h * 0.6), w, h - int(h * 0.6), QColor(150 + options.Variant % 40, 130, 100));
    p.fillRect(int(w * 0.05), int(h * 0.45), int(w * 0.5), int(h * 0.2), QColor(235, 235, 225));
    if (!options.Blackboard.isEmpty()) {
        const QRect board(int(w * 0.45), int(h * 0.55), int(w * 0.52), int(h * 0.42));
        p.fillRect(board, QColor(30, 80, 50));
        p.setPen(QPen(QColor(240, 240, 230), qMax(1, w / 300)));
        p.drawRect(board.adjusted(2, 2, -3, -3));
        QFont font = p.font();
        int pixels = qMax(8, board.height() / (options.Blackboard.size() + 2));
        font.setPixelSize(pixels);
        // Every line fits the board.
        for (const QString& text : options.Blackboard) {
            // The size only shrinks from line to line, so the widest text decides it for the whole
            // board. At 6 pixels the shrinking stops, even if a text is still too wide.
            while (pixels > 6 && QFontMetrics(font).horizontalAdvance(text) > board.width() * 9 / 10)
                font.setPixelSize(--pixels);
        }
        p.setFont(font);
        const int line = board.height() / (options.Blackboard.size() + 1);
        for (int i = 0; i < options.Blackboard.size(); ++i)
            p.drawText(board.adjusted(board.width() / 20, line * i + line / 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                       options.Blackboard.at(i));
    }
    p.end();
    return image;
}

// The length is big-endian and counts its own two bytes but not the marker. A body of 16 bytes
// gives length 18 and a segment of 20 bytes; a body must not exceed 65533 bytes.
QByteArray Segment(uchar marker, const QByteArray& body)
{
    QByteArray s;
    s += char(0xFF);
    s += char(marker);
    const int length = int(body.size()) + 2;
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + body;
}

}  // namespace

QByteArray PhotoJpeg(const QString& userComment, TDateTime shot, const TPhotoJpegOptions& options)
{
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        Picture(options).save(&buffer, "JPEG", 85);
    }
    // Right after the start of image: the EXIF segment, then the comment segments.
    QByteArray head;
    if (!options.NoExif) {
        TTestExif exif;
        if (shot > 0)
            exif.DateTimeOriginal = FormatDateTime(QStringLiteral("yyyy:mm:dd hh:nn:ss"), shot).toLatin1();
        if (!userComment.isEmpty())
            exif.UserComment = TestUserComment("ASCII", userComment.toUtf8());
        if (options.DamagedGps) {
            exif.LensModel = "iPad back camera 3.99mm f/1.8";
            exif.Gps = TTestGps::Damaged;
        }
        if (options.GpsVersionOnly)
            exif.Gps = TTestGps::VersionOnly;
        if (options.GpsPointerPastEnd) {
            exif.LensModel = "iPad back camera 3.99mm f/1.8";
            exif.Gps = TTestGps::PointerPastEnd;
        }
        if (options.XmpFirst)
            head += TestXmpSegment();
        // The explicit size keeps the two zero bytes of the EXIF signature, which a plain C string
        // would lose.
        head += Segment(0xE1, QByteArray("Exif\0\0", 6) + BuildTestTiff(exif));
    }
    if (options.Variant > 0)
        head += Segment(0xFE, QByteArray(16 * options.Variant, char('a' + options.Variant % 26)));
    qsizetype size = jpeg.size() + head.size();
    // Each piece costs four more bytes for marker and length. With PadTo 100000 and 20000 bytes so
    // far, pieces of 65000 and 14992 bytes reach exactly 100000. A rest of four bytes or fewer
    // stays unfilled.
    while (size + 4 < options.PadTo) {
        const qsizetype piece = qMin<qsizetype>(65000, options.PadTo - size - 4);
        head += Segment(0xFE, QByteArray(piece, options.ZeroPadding ? '\0' : char(' ' + size % 90)));
        size += piece + 4;
    }
    // The first two bytes are the start-of-image marker, which must stay in front.
    return jpeg.left(2) + head + jpeg.mid(2);
}
