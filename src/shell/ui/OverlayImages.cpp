#include "shell/ui/OverlayImages.h"

#include <QtMath>
#include <algorithm>

// TODO: the blur runs ResampleBitmap with the cubic B-spline kernel both ways,
// the darkening AdjustBitmapColors(-70, -70, 100, 0, 0, -70) and the fitting
// FitSizeKeepAspect with ResampleBitmap and the sinc kernel, once the resampler lands;
// Qt's smooth scaling stands in until then.

QImage BlurSnapshot(const QImage& image, const QSize& reduced)
{
    if (image.isNull() || reduced.isEmpty())
        return image;
    return image.scaled(reduced, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(image.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

QImage BlurSnapshot(const QImage& image)
{
    return BlurSnapshot(image, QSize(std::max(1, image.width() / 8), std::max(1, image.height() / 8)));
}

QImage DarkenSnapshot(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    uchar table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(int(i * 0.3 + 0.5));
    for (int y = 0; y < result.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            line[x] = qRgb(table[qRed(line[x])], table[qGreen(line[x])], table[qBlue(line[x])]);
    }
    return result;
}

QImage FitImageInto(const QImage& image, const QSize& box)
{
    if (image.isNull())
        return image;
    const QSize size = image.size().scaled(box, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}
