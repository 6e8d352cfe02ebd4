#pragma once
// Repair of one kind of damage in a photo's GPS data: IFD0's GPS pointer names no valid
// GPS directory, while a valid one stands right behind the text of the Exif IFD's
// LensModel entry, its value offsets counted from the pointer's wrong position (or,
// where the pointer aims past the end of the TIFF data, from the TIFF start as they
// should be). The repair works on the photo's bytes in place (both byte orders): it
// rewrites the pointer and, where needed, the GPS directory's value offsets and nothing
// else, so the photo keeps its size and every other byte. A repair is made only when
// the directory and every value it points to then lie inside the EXIF segment's TIFF
// data.

#include "platform/Exception.h"

#include <QIODevice>

TC_DECLARE_EXCEPTION(EWriteError, Exception);

class TRecoverGPS {
public:
    // True when IFD0 has a GPS pointer and no valid GPS directory stands where it points
    // (also when it points past the end of the photo, or at a directory that runs past
    // it). False without an EXIF APP1 segment, with a TIFF header of another byte order
    // or without a GPS pointer. A TIFF header or IFD0 cut short raises EReadError.
    static bool HasGPSTagError(QIODevice& st);
    // Repairs the damage; true when afterwards HasGPSTagError is false. When it returns
    // false or raises, the device holds the bytes it held before: also when the
    // directory behind LensModel would point at values outside the TIFF data however
    // its offsets are read.
    static bool RecoverGPSTagError(QIODevice& st);
    // The position of the TIFF header of the first APP1 segment that is EXIF (the walk
    // goes past APP1 segments of other kinds, such as XMP); -1 when there is none. Logs
    // what it meets on the way and never raises.
    static qint64 GetExifApp1Pos(QIODevice* st);
};
