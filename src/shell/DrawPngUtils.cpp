/*
 * Paints named PNG resources centred in a rectangle and converts PNG data to BMP. The Draw
 * functions differ in the resource name, two of them choosing it by the pressed flag, and all go
 * through DrawPngResourceCentered. Images keep their own size: nothing is scaled or clipped to the
 * rectangle.
 */
#include "shell/DrawPngUtils.h"

#include <QBuffer>
#include <QImage>

void DrawPngResourceCentered(QPainter& painter, const QRect& rect, const QString& name)
{
    const QImage image = LoadPngResource(name);
    // QRect's right() and bottom() are inclusive; the edges here are exclusive.
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    // With left 10, width 100 and an image 40 wide, x is (10 + 110 - 40) / 2 = 40, leaving 30 on
    // each side. An image 140 wide starts at -10 and sticks out by 20 on both sides.
    painter.drawImage(QPoint((rect.left() + right - image.width()) / 2, (rect.top() + bottom - image.height()) / 2),
                      image);
}

void DrawLoading(QPainter& painter, const QRect& rect) { DrawPngResourceCentered(painter, rect, QStringLiteral("LOADING")); }
void DrawKokubanBack(QPainter& painter, const QRect& rect)
{
    DrawPngResourceCentered(painter, rect, QStringLiteral("KOKUBAN_BACK"));
}
void DrawYesButton(QPainter& painter, const QRect& rect) { DrawPngResourceCentered(painter, rect, QStringLiteral("BTN_YES")); }
void DrawNoButton(QPainter& painter, const QRect& rect) { DrawPngResourceCentered(painter, rect, QStringLiteral("BTN_NO")); }
void DrawDialogBack(QPainter& painter, const QRect& rect)
{
    DrawPngResourceCentered(painter, rect, QStringLiteral("DIALOG_BACK"));
}
void DrawConnectButton(QPainter& painter, const QRect& rect)
{
    DrawPngResourceCentered(painter, rect, QStringLiteral("BTN_CONNECT"));
}
void DrawKokubanCheck(QPainter& painter, const QRect& rect)
{
    DrawPngResourceCentered(painter, rect, QStringLiteral("KOKUBAN_CHECK"));
}
void DrawSelectFolderButton(QPainter& painter, const QRect& rect, bool pressed)
{
    DrawPngResourceCentered(painter, rect, pressed ? QStringLiteral("BTN_SELECT_FOLDER_D") : QStringLiteral("BTN_SELECT_FOLDER_N"));
}
void DrawSelectFolderBack(QPainter& painter, const QRect& rect)
{
    DrawPngResourceCentered(painter, rect, QStringLiteral("SELECT_FOLDER_BACK"));
}
void DrawCloseXButton(QPainter& painter, const QRect& rect, bool pressed)
{
    DrawPngResourceCentered(painter, rect, pressed ? QStringLiteral("BTN_CLOSE_X_S") : QStringLiteral("BTN_CLOSE_X_N"));
}

bool PngStreamToBmpStream(const QByteArray& source, QByteArray& destination)
{
    QImage image;
    if (!image.loadFromData(source, "PNG"))
        return false;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // This format has no alpha channel, so transparency does not reach the BMP.
    if (!image.convertToFormat(QImage::Format_RGB888).save(&buffer, "BMP"))
        return false;
    // Assigned only after decoding and saving both succeeded; on failure the caller's bytes stay
    // as they were.
    destination = bytes;
    return true;
}
