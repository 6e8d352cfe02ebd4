#pragma once
// The look of what the platform would draw in its own light colours on the program's
// dark windows, in one place for every window: scroll bars in the window's dark grey
// with a lighter handle (the accent colour while it is dragged), and the grids' header
// rows and number columns (fixed cells) in light grey with grey text.

#include <QColor>
#include <QString>

struct TSkinColors {
    static QColor Window() { return QColor(40, 41, 42); }
    static QColor Accent() { return QColor(255, 204, 0); }
    static QColor FixedBack() { return QColor(231, 231, 231); }
    static QColor FixedText() { return QColor(102, 102, 102); }
    static QColor FixedLine() { return QColor(200, 200, 200); }
    static QColor ScrollHandle() { return QColor(112, 114, 116); }
    static QColor ScrollHandleHover() { return QColor(150, 152, 154); }
};

// The style sheet of a dark window: its scroll bars, headers and their corners. The
// common window sets it on itself, so every page and overlay inside takes it.
QString SkinStyleSheet();
