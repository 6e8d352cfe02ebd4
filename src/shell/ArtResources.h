#pragma once
// The program's own images, found by the names the windows use ("BTN_YES",
// "DIALOG_BACK", "KOKUBAN_BACK_G", ...). Each is an SVG file in resources/art,
// rendered once at its own size and kept. Safe from any thread.

#include "platform/Exception.h"

#include <QImage>
#include <QString>
#include <QStringList>

// A name that has no image.
TC_DECLARE_EXCEPTION(EResNotFound, Exception);

// The image of that name (ARGB, premultiplied). Raises EResNotFound for an unknown name.
QImage LoadPngResource(const QString& name);
// The same, or a null image for an unknown name; the failure is logged under logTag.
QImage LoadPngResourceOrNull(const QString& name, const QString& logTag);
bool HasArtResource(const QString& name);
// Every name, sorted.
QStringList ArtResourceNames();
