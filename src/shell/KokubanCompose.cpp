/*
 * Layers a foreground picture over a background and delivers the result as an image or an encoded
 * file. Both public composing functions go through Compose, so the image and the file start from
 * the same pixels before conversion or compression. Unreadable picture files, failed encoding and
 * failed saving all surface as EKokubanComposeError.
 */
#include "shell/KokubanCompose.h"

#include "shell/ArtResources.h"
#include "shell/FileFunctions.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>

namespace {

QImage LoadImageFile(const QString& path, const char* what)
{
    QImage image;
    if (!image.load(path))
        throw EKokubanComposeError(QStringLiteral("Cannot read the %1 image \"%2\".").arg(QLatin1String(what), path));
    return image;
}

QImage Compose(const QString& foregroundPath, const QString& backgroundPath, int colour)
{
    const QImage foreground = LoadImageFile(foregroundPath, "foreground");
    // A path that names no existing file falls back to the built-in background, but a file that
    // exists and cannot be decoded raises the error instead of falling back.
    const QImage background = !backgroundPath.isEmpty() && QFileInfo(backgroundPath).isFile()
                                  ? LoadImageFile(backgroundPath, "background")
                                  : LoadPngResource(KokubanBackResourceName(colour));
    // RGB32 holds no transparency, so whatever the background leaves transparent comes out over
    // the black fill.
    QImage image(foreground.size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(image.rect(), background);
    painter.drawImage(0, 0, foreground);
    painter.end();
    return image;
}

}  // namespace

QString KokubanBackResourceName(int colour)
{
    switch (colour) {
    case 1:
        return QStringLiteral("KOKUBAN_BACK_W");
    case 2:
        return QStringLiteral("KOKUBAN_BACK_B");
    case 3:
        return QStringLiteral("KOKUBAN_BACK_Y");
    default:
        return QStringLiteral("KOKUBAN_BACK_G");
    }
}

QImage ComposeKokubanPng(const QString& foregroundPath, const QString& backgroundPath, int colour)
{
    return Compose(foregroundPath, backgroundPath, colour).convertToFormat(QImage::Format_RGB888);
}

void ComposeKokubanImageFile(const QString& foregroundPath, const QString& backgroundPath, const QString& output,
                             int colour)
{
    const QImage image = Compose(foregroundPath, backgroundPath, colour);
    // The written format follows the name, so a ".png" file never holds JPEG data.
    const QString suffix = QFileInfo(output).suffix().toLower();
    // "BOARD.PNG" gives the suffix "png" and is written as PNG; "board.tif" or a name without an
    // extension gives JPEG.
    const QByteArray format = suffix == QLatin1String("bmp") ? "BMP" : suffix == QLatin1String("png") ? "PNG" : "JPEG";
    // Encoding into memory first means a picture that cannot be encoded never touches the output
    // file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (format == "JPEG")
        writer.setQuality(90);
    if (!writer.write(format == "BMP" ? image.convertToFormat(QImage::Format_RGB888) : image))
        throw EKokubanComposeError(
            QStringLiteral("Cannot encode the blackboard image \"%1\". %2").arg(output, writer.errorString()));
    try {
        SaveFileBytes(output, bytes);
    } catch (const EFileStreamError& e) {
        throw EKokubanComposeError(e.message());
    }
}
