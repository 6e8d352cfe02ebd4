/*
 * Shows a message over its owner with one or two buttons and reports the answer. ShowConfirmDialog
 * builds the form, keeps it in gShared and attaches it; a click or an asker's reply then ends in
 * CloseWith, which frees gShared before it runs the close procedure and the callback.
 * CloseConfirmDialog is the way out without an answer. Both ways queue the deletion instead of
 * deleting at once, so the form outlives the handler that closes it.
 */
#include "shell/ui/ConfilmDialogForm.h"

#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTimer>

namespace {

// Turns null by itself when the dialog is destroyed along with its parent window, so a vanished
// owner does not block later dialogs.
QPointer<TConfilmDialogForm> gShared;
TConfirmAsker gAsker;

constexpr int kPanelWidth = 512;
constexpr int kPanelHeight = 212;
constexpr int kButtonWidth = 144;
constexpr int kButtonHeight = 44;

QString DisplayText(const QString& text)
{
    QString result = text;
    // The pairs go first: if single CRs were replaced before them, each CR LF would become two LFs
    // and show an extra blank line.
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

}  // namespace

// Counts breaks, then adds one for text after the last break. "a\r\nb" has one break and ends in
// b, giving 2; "a\r\n" ends in a break and gives 1; "\n" alone gives 1 and empty text 0.
int CountTextLines(const QString& text)
{
    if (text.isEmpty())
        return 0;
    int lines = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r') || text[i] == QLatin1Char('\n')) {
            ++lines;
            // Steps over the LF of a pair, which would otherwise count as a second break.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
        }
    }
    const QChar last = text.back();
    return last == QLatin1Char('\r') || last == QLatin1Char('\n') ? lines : lines + 1;
}

TConfilmDialogForm::TConfilmDialogForm(QWidget* owner) : TCustomBackForm(owner)
{
    setFont(UiFont(21));
    PBClose = new TImageButton(QStringLiteral("BTN_NO"), this);
    PBConnect = new TImageButton(QStringLiteral("BTN_YES"), this);
    PBClose->resize(kButtonWidth, kButtonHeight);
    PBConnect->resize(kButtonWidth, kButtonHeight);
    connect(PBConnect, &TImageButton::clicked, this, [this] { CloseWith(true); });
    connect(PBClose, &TImageButton::clicked, this, [this] { CloseWith(false); });

    LBInfo = new QLabel(this);
    LBInfo->setTextFormat(Qt::PlainText);
    LBInfo->setAlignment(Qt::AlignCenter);
    LBInfo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBInfo->setFont(UiFont(21));

    MemoInfo = new QTextEdit(this);
    MemoInfo->setReadOnly(true);
    MemoInfo->setLineWrapMode(QTextEdit::NoWrap);
    MemoInfo->setFrameShape(QFrame::NoFrame);
    MemoInfo->setStyleSheet(QStringLiteral(
        "QTextEdit { background: rgb(44, 44, 44); color: white; border: none; }"));
    MemoInfo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MemoInfo->setFont(UiFont(21));
    // The label is the view in use until SetTitle chooses between the two.
    MemoInfo->hide();
}

TConfilmDialogForm::~TConfilmDialogForm() = default;

// Lays the panel out again because the place of PBConnect depends on whether PBClose stands beside
// it.
void TConfilmDialogForm::SetOneButton(bool value)
{
    FOneButton = value;
    PBClose->setVisible(!value);
    LayoutPanel();
}

void TConfilmDialogForm::SetFontSize(int size)
{
    if (size <= 0)
        return;
    const QFont font = UiFont(PointSizeToPixels(size));
    LBInfo->setFont(font);
    MemoInfo->setFont(font);
}

// Fills both the label and the memo, so that choosing between them is only a matter of visibility.
// The alignment belongs to the text blocks, which setPlainText creates anew, so it has to be
// applied after the text and to one block after another.
void TConfilmDialogForm::SetTitle(const QString& text)
{
    FTitle = text;
    const QString shown = DisplayText(text);
    LBInfo->setText(shown);
    MemoInfo->setPlainText(shown);
    // Margins left 60, top 4, right 36, bottom 4 around the centred lines.
    QTextFrameFormat frame = MemoInfo->document()->rootFrame()->frameFormat();
    frame.setLeftMargin(60);
    frame.setRightMargin(36);
    frame.setTopMargin(4);
    frame.setBottomMargin(4);
    MemoInfo->document()->rootFrame()->setFrameFormat(frame);
    for (QTextBlock block = MemoInfo->document()->begin(); block.isValid(); block = block.next()) {
        QTextCursor cursor(block);
        QTextBlockFormat format = cursor.blockFormat();
        format.setAlignment(Qt::AlignHCenter);
        cursor.setBlockFormat(format);
    }
    // Four lines with a closing break still count as 4 and stay in the label; a fifth line
    // switches to the memo.
    const bool memo = CountTextLines(text) >= 5;
    MemoInfo->setVerticalScrollBarPolicy(memo ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
    MemoInfo->setVisible(memo);
    LBInfo->setVisible(!memo);
    update();
}

// FClosed lets only the first answer through: a second click, or an asker's queued reply that
// arrives after a click, returns here without running the callback again.
void TConfilmDialogForm::CloseWith(bool answer)
{
    if (FClosed)
        return;
    FClosed = true;
    hide();
    RestoreOwnerCanResize();
    // Freed before the callback runs, or a ShowConfirmDialog called from it would be dropped. A
    // form that is not the shared one leaves gShared alone.
    if (gShared == this)
        gShared = nullptr;
    // The CloseProc set by ShowConfirmDialog only queues the deletion, so this form is still alive
    // as the callback's sender. A CloseProc that deleted the form at once would break the lines
    // below.
    if (CloseProc)
        CloseProc();
    else if (CloseProc2)
        CloseProc2(this);
    if (Callback) {
        // A copy: the callback may show the next dialog, which must not touch this one.
        const TConfirmDialogCallback callback = Callback;
        callback(this, answer);
    }
}

// Places everything relative to a 512 x 212 panel centred in the overlay. At 800 x 600 the panel
// starts at (144, 194), the message at (156, 202) and the buttons at y 348: x 244 and 412 for two,
// 328 for a single one.
void TConfilmDialogForm::LayoutPanel()
{
    const int cw = width();
    const int ch = height();
    const QRect message = QRect(12, 8, 486, 140).translated((cw - kPanelWidth) / 2, (ch - kPanelHeight) / 2);
    LBInfo->setGeometry(message);
    MemoInfo->setGeometry(message);
    const int top = ch / 2 + 48;
    if (FOneButton) {
        PBConnect->move((cw - kButtonWidth) / 2, top);
    } else {
        PBClose->move(cw / 2 - kButtonWidth - 12, top);
        PBConnect->move(cw / 2 + 12, top);
    }
}

void TConfilmDialogForm::paintEvent(QPaintEvent* event)
{
    // The base paints the owner's picture first; the panel goes on top of it.
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    DrawDialogBack(painter, rect());
}

void SetConfirmAsker(TConfirmAsker asker) { gAsker = std::move(asker); }

// AOwner must not be null, since attaching reads its size and picture. When a request is dropped
// its callback never runs, so a caller must not rely on getting an answer.
void ShowConfirmDialog(QWidget* AOwner, const QString& text, bool oneButton, int fontSize,
                       TConfirmDialogCallback callback)
{
    if (gShared) {
        WriteLog(QStringLiteral("ShowConfirmDialog"), QStringLiteral("dropped while another is shown: %1").arg(text));
        return;
    }
    auto* dialog = new TConfilmDialogForm(AOwner);
    gShared = dialog;
    dialog->SetOneButton(oneButton);
    dialog->SetFontSize(fontSize);
    dialog->SetTitle(text);
    dialog->Callback = std::move(callback);
    // The raw pointer is sound because the function is a member of the dialog it captures and goes
    // away with it.
    dialog->CloseProc = [dialog] { dialog->deleteLater(); };
    // This shows the form, so it comes after the text, font and buttons are set.
    dialog->SetOwnerForm(AOwner, false);
    dialog->update();
    if (gAsker) {
        if (const std::optional<bool> answer = gAsker(TConfirmRequest{AOwner, text, oneButton})) {
            const bool value = *answer;
            // Queued so that the callback runs after ShowConfirmDialog has returned, as with a
            // real click. With the dialog as context, the timer is dropped if the dialog is
            // destroyed first.
            QTimer::singleShot(0, dialog, [dialog, value] { dialog->CloseWith(value); });
        }
    }
}

// Bypasses CloseWith, so CloseProc does not run either and the deletion has to be queued here.
// Clearing gShared first allows a new dialog before the old one is deleted.
void CloseConfirmDialog()
{
    TConfilmDialogForm* dialog = gShared;
    if (!dialog)
        return;
    gShared = nullptr;
    dialog->hide();
    // The owner gets its resizing back at once, not only when the dialog is deleted.
    dialog->RestoreOwnerCanResize();
    dialog->deleteLater();
}

TConfilmDialogForm* SharedConfirmDialog() { return gShared; }
