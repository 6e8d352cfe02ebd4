#include "shell/ui/OverlayImages.h"

#include "shell/ImageResample.h"

#include <QImage>
#include <algorithm>

// The overlays' backdrop and picture fitting through the program's own resampler:
// the blur is the cubic B-spline both ways, the shadow keeps 30 % of each channel,
// pictures shrink with the sinc kernel.

QImage BlurSnapshot(const QImage& image, const QSize& reduced)
{
    if (image.isNull() || reduced.isEmpty())
        return image;
    QImage small(reduced, QImage::Format_RGB32);
    ResampleBitmap(image, small, rfBSpline);
    QImage result(image.size(), QImage::Format_RGB32);
    ResampleBitmap(small, result, rfBSpline);
    return result;
}

QImage BlurSnapshot(const QImage& image)
{
    return BlurSnapshot(image, QSize(std::max(1, image.width() / 8), std::max(1, image.height() / 8)));
}

QImage DarkenSnapshot(const QImage& image)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    AdjustBitmapColors(result, -70, -70, 100, 0, 0, -70);
    return result;
}

QImage FitImageInto(const QImage& image, const QSize& box)
{
    if (image.isNull())
        return image;
    QImage result(FitSizeKeepAspect(box.width(), box.height(), image.width(), image.height()), QImage::Format_RGB32);
    ResampleBitmap(image, result, rfSinc);
    return result;
}
