#pragma once
// The one place that names the program's fonts: the UI font of every window and the
// rounded font of the blackboards. Sizes are pixel sizes, as the windows give them.

#include <QFont>
#include <QString>

// "IPAexGothic", or "Noto Sans CJK JP" where only that is installed.
QString UiFontFamily();
// "MotoyaLMaru", the rounded blackboard font.
QString KokubanFontFamily();
// The IPAex Gothic TrueType file that PDF output embeds (a PDF library that reads
// TrueType outlines only cannot use the UI font's CFF alternative).
QString PdfFontFilePath();

// Makes both families known to the font database (from their installed files when
// fontconfig does not list them) and sets the UI font as the application's default.
// Called once at start-up, after the application object exists; later calls do nothing.
void RegisterFonts();

QFont UiFont(int pixelSize, bool bold = false);
// A size in points as the windows give it, in pixels at 96 dots per inch, rounded
// (16 points are 21 pixels, 12 are 16).
int PointSizeToPixels(int points);
QFont KokubanFont(int pixelSize);
