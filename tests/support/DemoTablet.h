#pragma once
// The folder tablet of the demo: an iPad with the photos of two constructions, filed
// by the tablet app under their albums (two of them taken in one second and of one
// size, so of one connect hash), and the other files a tablet's camera roll holds (a
// JPEG without EXIF, one without UserComment, a ".jpeg", a PNG, a photo of the
// as-built app). One photo carries the tablet's GPS directory behind the LensModel text
// with its pointer past the end of the TIFF data, which the import repairs.

#include <QString>

// Writes the device folder "ipad" (its description and its storage) under the folder
// tablet root; returns the device's id.
QString WriteDemoTablet(const QString& tabletRoot);
