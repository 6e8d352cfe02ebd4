#pragma once
// The standard question box of the blackboard editors (yes/no, yes/no/cancel,
// OK/cancel), asked after the system's question sound. Tests answer through an asker.

#include <QString>
#include <functional>
#include <optional>

class QWidget;

enum class TQuestionButtons { YesNo, YesNoCancel, OkCancel };
// Yes also stands for OK; closing the box answers Cancel (No for yes/no).
enum class TQuestionAnswer { Yes, No, Cancel };

struct TQuestionRequest {
    QWidget* Owner = nullptr;
    QString Text;
    TQuestionButtons Buttons = TQuestionButtons::YesNo;
};
// Answers instead of the user; nullopt leaves the question to the user.
using TQuestionAsker = std::function<std::optional<TQuestionAnswer>(const TQuestionRequest&)>;
// Replaces the asker; an empty function restores the user.
void SetQuestionAsker(TQuestionAsker asker);

// Asks and waits for the answer (a modal box over owner's window).
TQuestionAnswer AskQuestion(QWidget* owner, const QString& text, TQuestionButtons buttons);
