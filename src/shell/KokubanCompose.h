#pragma once
// Blackboard pictures composed from a foreground (the filled-in blackboard, a PNG with
// transparency) and a background (a PNG file, or the built-in background of the
// blackboard's colour), as a new image or as a file.

#include "platform/Exception.h"

#include <QImage>
#include <QString>

// A foreground that cannot be read, a background file that cannot be read, or an output
// file that cannot be written.
TC_DECLARE_EXCEPTION(EKokubanComposeError, Exception);

// The art name of the built-in background of a blackboard colour, numbered in the order
// of TKokubanColor: 1 "KOKUBAN_BACK_W", 2 "KOKUBAN_BACK_B", 3 "KOKUBAN_BACK_Y", any other
// value "KOKUBAN_BACK_G".
QString KokubanBackResourceName(int colour);

// The foreground drawn with its transparency over the background stretched to the
// foreground's size, as 24-bit RGB (Format_RGB888). The background is the file at
// backgroundPath when that is given and exists, else the colour's built-in background.
QImage ComposeKokubanPng(const QString& foregroundPath, const QString& backgroundPath, int colour);

// The same composition written to output (through a temporary file renamed into place):
// BMP when its extension is ".bmp", PNG when it is ".png" (either case), else JPEG at
// quality 90.
void ComposeKokubanImageFile(const QString& foregroundPath, const QString& backgroundPath, const QString& output,
                             int colour);
