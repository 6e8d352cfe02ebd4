#pragma once
// The overlay in which the user types the memo of an installation or the name of a
// group: at most 18 characters (code points, so a character outside the basic plane
// counts once). One at a time; OK hands the text to the event, Cancel drops it.

#include "shell/ui/CustomBackForm.h"

#include <QValidator>
#include <functional>

class QLabel;
class QLineEdit;
class TImageButton;

// Cuts a text to at most max code points.
class TCodePointLimit : public QValidator {
public:
    TCodePointLimit(int max, QObject* parent) : QValidator(parent), FMax(max) {}
    State validate(QString& input, int& pos) const override;
    static QString Cut(const QString& text, int max);

private:
    int FMax;
};

class TSerialIdCommentForm : public TCustomBackForm {
    Q_OBJECT
public:
    using TCommentChanged = std::function<void(const QString&)>;
    static constexpr int MaxLength = 18;

    explicit TSerialIdCommentForm(QWidget* owner);
    ~TSerialIdCommentForm() override;

    // Nothing while one is open.
    static void ShowCommentForm(QWidget* AOwnerForm, const QString& comment, TCommentChanged event);
    static void ShowGroupNameForm(QWidget* AOwnerForm, const QString& name, TCommentChanged event);
    static void CloseCommentForm();
    static TSerialIdCommentForm* Current();

    QString Comment() const;
    void SetComment(const QString& text);
    void SetTitle(const QString& title);
    // OK and Cancel as their buttons do.
    void Accept();
    void Cancel();

    QWidget* PBBack = nullptr;
    TImageButton* PBCancel = nullptr;
    TImageButton* PBOk = nullptr;
    QLabel* LBTitle = nullptr;
    QWidget* FrameComment = nullptr;
    QLineEdit* EditComment = nullptr;
    QLabel* LBInfo = nullptr;

protected:
    void LayoutPanel() override;

private:
    TCommentChanged FCommentChanged;
    void Release();
    static TSerialIdCommentForm* Open(QWidget* owner, const QString& text, TCommentChanged event);
};
