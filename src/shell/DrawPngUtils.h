#pragma once
// Drawing of the program's images into a painter the caller gives. Each routine
// raises EResNotFound when its image is missing.

#include "shell/ArtResources.h"

#include <QByteArray>
#include <QPainter>
#include <QRect>

// The image unscaled at x = (left + right - width) / 2, y = (top + bottom - height) / 2
// with right and bottom as exclusive edges.
void DrawPngResourceCentered(QPainter& painter, const QRect& rect, const QString& name);

void DrawLoading(QPainter& painter, const QRect& rect);
void DrawKokubanBack(QPainter& painter, const QRect& rect);
void DrawYesButton(QPainter& painter, const QRect& rect);
void DrawNoButton(QPainter& painter, const QRect& rect);
void DrawDialogBack(QPainter& painter, const QRect& rect);
void DrawConnectButton(QPainter& painter, const QRect& rect);
void DrawKokubanCheck(QPainter& painter, const QRect& rect);
void DrawSelectFolderButton(QPainter& painter, const QRect& rect, bool pressed);
void DrawSelectFolderBack(QPainter& painter, const QRect& rect);
void DrawCloseXButton(QPainter& painter, const QRect& rect, bool pressed);

// A PNG file image turned into a BMP file image; false when the source is no image or
// the result can not be written.
bool PngStreamToBmpStream(const QByteArray& source, QByteArray& destination);
