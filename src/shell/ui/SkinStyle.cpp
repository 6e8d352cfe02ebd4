/*
 * Turns the colours of TSkinColors into one Qt style sheet: Rgb writes each colour as text, and
 * SkinStyleSheet puts the texts into the numbered places of a fixed template.
 */
#include "shell/ui/SkinStyle.h"

namespace {

// The accent colour, for example, becomes "rgb(255, 204, 0)".
QString Rgb(const QColor& c) { return QStringLiteral("rgb(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()); }

}  // namespace

QString SkinStyleSheet()
{
    // The 14 px bar less a 3 px margin on both sides leaves a handle 8 px thick, which the 4 px
    // radius rounds fully at its ends. The pressed rule must follow the hover rule: a dragged
    // handle usually matches both, and the later one wins.
    const QString sheet = QStringLiteral(
        "QScrollBar:vertical { background: %1; width: 14px; margin: 0; border: none; }"
        "QScrollBar:horizontal { background: %1; height: 14px; margin: 0; border: none; }"
        "QScrollBar::handle { background: %2; border-radius: 4px; margin: 3px; }"
        "QScrollBar::handle:vertical { min-height: 32px; }"
        "QScrollBar::handle:horizontal { min-width: 32px; }"
        "QScrollBar::handle:hover { background: %3; }"
        "QScrollBar::handle:pressed { background: %4; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: none; }"
        "QAbstractScrollArea::corner { background: %1; border: none; }"
        "QHeaderView { background: %5; }"
        "QHeaderView::section { background: %5; color: %6; border: none;"
        " border-right: 1px solid %7; border-bottom: 1px solid %7; }"
        "QTableCornerButton::section { background: %5; border: none;"
        " border-right: 1px solid %7; border-bottom: 1px solid %7; }");
    // The order of the arguments is the numbering of the template: %1 is the window colour and %7
    // the line colour.
    return sheet.arg(Rgb(TSkinColors::Window()), Rgb(TSkinColors::ScrollHandle()), Rgb(TSkinColors::ScrollHandleHover()),
                     Rgb(TSkinColors::Accent()), Rgb(TSkinColors::FixedBack()), Rgb(TSkinColors::FixedText()),
                     Rgb(TSkinColors::FixedLine()));
}
