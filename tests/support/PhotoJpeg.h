#pragma once
// Photos as the tablet's camera app writes them, for tests, demos and benchmarks: a
// picture encoded as JPEG, with an EXIF block (built by TestJpeg) that carries the
// shooting time and the UserComment in which the tablet app stores the photo
// information.

#include "shell/Compat.h"

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

struct TPhotoJpegOptions {
    // Changes the file's bytes and size (a comment segment of 16 bytes per step).
    int Variant = 0;
    // The picture: its size and lines of text drawn on a blackboard in it (none: a
    // plain picture, drawn without fonts).
    QSize Size{64, 48};
    QStringList Blackboard;
    // Comment segments fill the file up to this size (0: none).
    qsizetype PadTo = 0;
    // The filling comment segments hold zero bytes (written with holes, a file of many
    // megabytes takes little room and time).
    bool ZeroPadding = false;
    // No EXIF block at all.
    bool NoExif = false;
    // The GPS directory as the damaged writer left it (behind the LensModel text, the
    // pointer wrong), which the import repairs.
    bool DamagedGps = false;
    // A GPS directory that holds only GPSVersionID, which no repair can mend.
    bool GpsVersionOnly = false;
    // The GPS directory whole behind the LensModel text and the pointer past the end of
    // the TIFF data, as the tablet writes it, which the import repairs.
    bool GpsPointerPastEnd = false;
    // An XMP segment before the EXIF one.
    bool XmpFirst = false;
};

// An empty userComment writes no UserComment entry; a shot of 0 no original date-time.
QByteArray PhotoJpeg(const QString& userComment, TDateTime shot, const TPhotoJpegOptions& options);
inline QByteArray PhotoJpeg(const QString& userComment, TDateTime shot, int variant = 0)
{
    TPhotoJpegOptions options;
    options.Variant = variant;
    return PhotoJpeg(userComment, shot, options);
}
// A JPEG without EXIF.
inline QByteArray PlainJpeg(int variant = 0)
{
    TPhotoJpegOptions options;
    options.Variant = variant;
    options.NoExif = true;
    return PhotoJpeg(QString(), 0, options);
}
