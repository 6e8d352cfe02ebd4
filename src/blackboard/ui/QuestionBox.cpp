/*
 * Puts a question to the user and returns the answer, unless an installed asker answers first.
 * AskQuestion logs the text, tries the asker, and only then beeps and runs a modal box whose
 * result is mapped to Yes, No or Cancel.
 */
#include "blackboard/ui/QuestionBox.h"

#include "shell/Log.h"
#include "shell/ui/DialogScope.h"

#include <QApplication>
#include <QMessageBox>

namespace {

TQuestionAsker& Asker()
{
    // The asker is created on first use and shared by the whole program; it starts empty, so
    // questions go to the user.
    static TQuestionAsker asker;
    return asker;
}

}  // namespace

void SetQuestionAsker(TQuestionAsker asker) { Asker() = std::move(asker); }

TQuestionAnswer AskQuestion(QWidget* owner, const QString& text, TQuestionButtons buttons)
{
    WriteLog(QStringLiteral("Question"), LogHead(text, 200));
    if (const TQuestionAsker& asker = Asker()) {
        if (const std::optional<TQuestionAnswer> answer = asker({owner, text, buttons}))
            return *answer;
    }
    QApplication::beep();
    QMessageBox::StandardButtons shown;
    // Escape and the close button need a button that is in the box. Yes/No has no Cancel, so No
    // takes that part there.
    QMessageBox::StandardButton escape = QMessageBox::Cancel;
    switch (buttons) {
    case TQuestionButtons::YesNo:
        shown = QMessageBox::Yes | QMessageBox::No;
        escape = QMessageBox::No;
        break;
    case TQuestionButtons::YesNoCancel:
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case TQuestionButtons::OkCancel:
        shown = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    }
    // Texts may come with CR LF; the box gets plain line feeds.
    QMessageBox box(QMessageBox::Question, QStringLiteral("確認"), QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                    shown, owner ? owner->window() : nullptr);
    box.setEscapeButton(escape);
    // The asking page stays until the answer has reached it.
    TDialogScope scope(owner);
    switch (box.exec()) {
    case QMessageBox::Yes:
    case QMessageBox::Ok:
        return TQuestionAnswer::Yes;
    case QMessageBox::No:
        return TQuestionAnswer::No;
    default:
        return buttons == TQuestionButtons::YesNo ? TQuestionAnswer::No : TQuestionAnswer::Cancel;
    }
}
