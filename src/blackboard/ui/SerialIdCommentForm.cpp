/*
 * Shows a panel with one text field over an owner window and hands the text to a callback. A
 * global pointer admits one form at a time; a request made while one is open is dropped. OK and
 * the Return key go through Accept, Cancel skips the callback, and both end in Release, which
 * restores the owner and schedules the form's deletion. The length is limited in code points, both
 * when text is set and while it is typed.
 */
#include "blackboard/ui/SerialIdCommentForm.h"

#include "shell/ArtResources.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <algorithm>

namespace {

// A QPointer, so it turns null by itself when the form is destroyed by another path, such as with
// its owner, and a new form can open.
QPointer<TSerialIdCommentForm> gCommentForm;

const QString kPanel = QStringLiteral("SERIAL_COMMENT_BACK");

QLabel* WhiteLabel(const QString& text, int size, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFont(size));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    return label;
}

// The white box around the edit field.
class TEditFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(90, 91, 92));
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
};

// The panel picture drawn at its own size.
class TPanelBack : public QWidget {
public:
    TPanelBack(const QString& name, QWidget* parent) : QWidget(parent), FName(name)
    {
        // The widget takes the size of its picture, which LayoutPanel then uses to centre the
        // panel and place the rest.
        resize(LoadPngResource(name).size());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        DrawPngResourceCentered(painter, rect(), FName);
    }

private:
    QString FName;
};

}  // namespace

// Cuts after max code points without splitting a surrogate pair. For a letter, a pair and a letter
// with max 2, the count reaches 2 after the pair, and at index 3 the first three units are
// returned. A lone surrogate counts as one.
QString TCodePointLimit::Cut(const QString& text, int max)
{
    int points = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (points == max)
            return text.left(i);
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        ++points;
    }
    return text;
}

// Shortens the input instead of refusing it, so a long paste keeps its beginning.
QValidator::State TCodePointLimit::validate(QString& input, int& pos) const
{
    const QString cut = Cut(input, FMax);
    // Cut can only shorten, so equal sizes mean that nothing was removed.
    if (cut.size() != input.size()) {
        input = cut;
        // The cursor may stand beyond the shortened text and is pulled back to its end.
        pos = std::min<int>(pos, static_cast<int>(cut.size()));
    }
    return Acceptable;
}

TSerialIdCommentForm::TSerialIdCommentForm(QWidget* owner) : TCustomBackForm(owner)
{
    setFont(UiFont(21));
    PBBack = new TPanelBack(kPanel, this);
    LBTitle = WhiteLabel(QStringLiteral("シリアルIDにメモを入力"), 21, this);
    FrameComment = new TEditFrame(this);
    FrameComment->resize(400, 40);
    EditComment = new QLineEdit(FrameComment);
    EditComment->setFrame(false);
    EditComment->setFont(UiFont(PointSizeToPixels(14)));
    EditComment->setStyleSheet(QStringLiteral("QLineEdit { color: black; background: white; border: none; }"));
    EditComment->setValidator(new TCodePointLimit(MaxLength, EditComment));
    EditComment->setAttribute(Qt::WA_InputMethodEnabled);
    LBInfo = WhiteLabel(QStringLiteral("全角18文字まで"), PointSizeToPixels(12), this);
    PBCancel = new TImageButton(QStringLiteral("SERIAL_COMMENT_CANCEL_N"), this);
    PBCancel->SetPressedImageName(QStringLiteral("SERIAL_COMMENT_CANCEL_D"));
    PBCancel->resize(LoadPngResource(QStringLiteral("SERIAL_COMMENT_CANCEL_N")).size());
    PBOk = new TImageButton(QStringLiteral("SERIAL_COMMENT_OK_N"), this);
    PBOk->SetPressedImageName(QStringLiteral("SERIAL_COMMENT_OK_D"));
    PBOk->resize(LoadPngResource(QStringLiteral("SERIAL_COMMENT_OK_N")).size());
    connect(PBOk, &TImageButton::clicked, this, &TSerialIdCommentForm::Accept);
    connect(PBCancel, &TImageButton::clicked, this, &TSerialIdCommentForm::Cancel);
    connect(EditComment, &QLineEdit::returnPressed, this, &TSerialIdCommentForm::Accept);
}

TSerialIdCommentForm::~TSerialIdCommentForm() = default;

QString TSerialIdCommentForm::Comment() const { return EditComment->text(); }

// Cut beforehand, so a stored text over the limit also starts out within it.
void TSerialIdCommentForm::SetComment(const QString& text) { EditComment->setText(TCodePointLimit::Cut(text, MaxLength)); }

void TSerialIdCommentForm::SetTitle(const QString& title)
{
    LBTitle->setText(title);
    LBTitle->adjustSize();
    // The title is centred by its width, which has just changed.
    LayoutPanel();
}

void TSerialIdCommentForm::LayoutPanel()
{
    const int cx = width() / 2;
    PBBack->move((width() - PBBack->width()) / 2, (height() - PBBack->height()) / 2);
    const int top = PBBack->y();
    PlaceCentredAt(LBTitle, cx, top + 32);
    PlaceCentredAt(FrameComment, cx, top + 72);
    // Relative to the white box, not to the form: a box of 400 by 40 gives a field of 392 by 36 at
    // 4,2, leaving the rounded border visible.
    EditComment->setGeometry(4, 2, FrameComment->width() - 8, FrameComment->height() - 4);
    LBInfo->move(FrameComment->geometry().right() + 1 - 24 - LBInfo->width(), top + 118);
    // QRect's bottom is inclusive, so + 1 gives the panel's lower edge; the buttons end 32 pixels
    // above it, with 24 between them around the centre.
    const int buttonTop = PBBack->geometry().bottom() + 1 - 32 - PBOk->height();
    PBCancel->move(cx - 12 - PBCancel->width(), buttonTop);
    PBOk->move(cx + 12, buttonTop);
}

void TSerialIdCommentForm::Accept()
{
    // Callback and text are taken before Release, and the callback runs after it. By then
    // gCommentForm is free, so the callback may open another form.
    const TCommentChanged event = FCommentChanged;
    const QString text = Comment();
    Release();
    if (event)
        event(text);
}

void TSerialIdCommentForm::Cancel() { Release(); }

void TSerialIdCommentForm::Release()
{
    RestoreOwnerCanResize();
    hide();
    // Cleared now and not at deletion, which comes later. The comparison keeps a form from
    // clearing another's entry.
    if (gCommentForm == this)
        gCommentForm = nullptr;
    // Release runs inside signals of the form's own buttons and edit field, so deleting at once
    // would destroy the sender during its call.
    deleteLater();
}

// Returns null while another form is open; that form keeps its text and callback, and the new
// callback is not called.
TSerialIdCommentForm* TSerialIdCommentForm::Open(QWidget* owner, const QString& text, TCommentChanged event)
{
    if (gCommentForm)
        return nullptr;
    auto* form = new TSerialIdCommentForm(owner);
    gCommentForm = form;
    form->SetComment(text);
    form->FCommentChanged = std::move(event);
    form->SetOwnerForm(owner, false);
    return form;
}

void TSerialIdCommentForm::ShowCommentForm(QWidget* AOwnerForm, const QString& comment, TCommentChanged event)
{
    if (TSerialIdCommentForm* form = Open(AOwnerForm, comment, std::move(event)))
        form->EditComment->setFocus();
}

void TSerialIdCommentForm::ShowGroupNameForm(QWidget* AOwnerForm, const QString& name, TCommentChanged event)
{
    if (TSerialIdCommentForm* form = Open(AOwnerForm, name, std::move(event))) {
        form->SetTitle(QStringLiteral("グループ名を入力してください。"));
        form->EditComment->setFocus();
    }
}

// Closes like Cancel, without reporting the text; does nothing when no form is open.
void TSerialIdCommentForm::CloseCommentForm()
{
    if (TSerialIdCommentForm* form = gCommentForm)
        form->Release();
}

TSerialIdCommentForm* TSerialIdCommentForm::Current() { return gCommentForm; }
