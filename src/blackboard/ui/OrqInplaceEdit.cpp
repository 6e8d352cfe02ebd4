/*
 * Edits the text of one cell and turns certain keys into requests to its user. Text is held with
 * single line feeds inside the document and with CR LF outside it; Text and SetText convert
 * between the two. Each change of the document runs CheckLimit, which measures the CR LF form and
 * puts a shortened text back through SetText. FAdjusting marks such replacements so that they are
 * not checked again.
 */
#include "blackboard/ui/OrqInplaceEdit.h"

#include "blackboard/MaxCountChecker.h"

#include <QKeyEvent>
#include <QTextBlock>

TOrqInplaceEdit::TOrqInplaceEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The caret scrolls the text; a scroll bar would take a third of a small cell.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setStyleSheet(QStringLiteral("QPlainTextEdit { background: white; color: rgb(51, 51, 51); "
                                 "border: 1px solid rgb(255, 204, 0); }"));
    setTabChangesFocus(true);
    document()->setDocumentMargin(2);
    connect(this, &QPlainTextEdit::textChanged, this, &TOrqInplaceEdit::CheckLimit);
}

QString TOrqInplaceEdit::Text() const
{
    QString s = toPlainText();
    // Each line break counts as two characters towards the limit: "a", a break and "b" make 4.
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return s;
}

void TOrqInplaceEdit::SetText(const QString& text)
{
    QString s = text;
    s.remove(QLatin1Char('\r'));
    // setPlainText emits textChanged before it returns, which would call CheckLimit again. For the
    // same reason a loaded text over the limit stays whole until the user changes it.
    FAdjusting = true;
    setPlainText(s);
    FAdjusting = false;
}

void TOrqInplaceEdit::SelectNone()
{
    QTextCursor c = textCursor();
    c.movePosition(QTextCursor::End);
    setTextCursor(c);
}

void TOrqInplaceEdit::CheckLimit()
{
    if (FAdjusting || FMaxCount <= 0)
        return;
    const QString text = Text();
    if (TMaxCountChecker::CheckCharCount(text, FMaxCount))
        return;
    // The caret is read before SetText, which moves it to the start.
    const int caret = textCursor().position();
    SetText(TMaxCountChecker::AdjustCharCount(text, FMaxCount));
    QTextCursor c = textCursor();
    // characterCount includes the final paragraph mark, so the last caret position is one less. A
    // text cut to 10 characters without breaks has a count of 11, and a caret at 12 goes to 10.
    c.setPosition(std::min(caret, document()->characterCount() - 1));
    setTextCursor(c);
    emit limitExceeded(FMaxCount);
}

void TOrqInplaceEdit::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const bool arrow = key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if (arrow && mods == Qt::ControlModifier) {
        event->accept();
        emit moveRequested(key);
        return;
    }
    // Enter with Shift does not match here and goes to the base class, which breaks the line.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && mods == Qt::NoModifier) {
        event->accept();
        emit finishRequested();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
    // A plain arrow at the start or end of the text stays in the cell.
    if (arrow && mods == Qt::NoModifier)
        event->accept();
}
