/*
 * Offers the registration types that suit a construction's standard as a row of picture buttons.
 * SetReferenceNumber derives the standard's kind, asks which types it allows and replaces all
 * buttons. Each button's tag is its type's number; a click sends the tag to SetRegistType, which
 * marks the matching button and emits OnChange.
 */
#include "photo/ui/SelectRegistTypeOFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr int kTop = 32;
constexpr int kGap = 14;
constexpr int kCaptionOffset = 220;

// Captions and notes may hold Windows line ends; these become a single line feed before the text
// is drawn.
QString Shown(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

TRegistTypeButton::TRegistTypeButton(int tag, const QString& image, const QString& caption, int captionOffset,
                                     int points, bool bold, QWidget* parent)
    : QWidget(parent),
      FTag(tag),
      FNormal(image.isEmpty() ? QImage() : LoadPngResource(image + QStringLiteral("_N"))),
      FSelected(image.isEmpty() ? QImage() : LoadPngResource(image + QStringLiteral("_S"))),
      FCaption(caption),
      FCaptionOffset(captionOffset),
      FPoints(points),
      FBold(bold)
{
    setCursor(Qt::PointingHandCursor);
    // An empty picture name gives a hidden button. For the others the call matters too: a child
    // added to a page already on screen stays invisible until it is shown.
    setVisible(!image.isEmpty());
    // Room for the caption lines under the picture.
    resize(std::max(FNormal.width(), 1) + 1, captionOffset + 90);
}

void TRegistTypeButton::SetChosen(bool value)
{
    FChosen = value;
    update();
}

void TRegistTypeButton::SetNote(const QString& note, int offset, int points)
{
    FNote = note;
    FNoteOffset = offset;
    FNotePoints = points;
    update();
}

void TRegistTypeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Picture, caption and note are all placed from this point, so they shift together while the
    // button is held.
    const QPoint origin = FDown ? QPoint(1, 1) : QPoint(0, 0);
    painter.drawImage(origin, FChosen ? FSelected : FNormal);
    const int w = FNormal.width();
    painter.setPen(Qt::white);
    painter.setFont(UiFont(PointSizeToPixels(FPoints), FBold));
    painter.drawText(QRect(origin.x(), origin.y() + FCaptionOffset, w, height() - FCaptionOffset),
                     Qt::AlignHCenter | Qt::AlignTop, Shown(FCaption));
    if (!FNote.isEmpty()) {
        painter.setFont(UiFont(PointSizeToPixels(FNotePoints)));
        const int top = FCaptionOffset + FNoteOffset;
        // Widened by 40 on both sides, which lets a note line be longer than the picture while
        // staying centred on it.
        painter.drawText(QRect(origin.x() - 40, origin.y() + top, w + 80, height() - top),
                         Qt::AlignHCenter | Qt::AlignTop, Shown(FNote));
    }
}

void TRegistTypeButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDown = true;
    update();
}

void TRegistTypeButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press that began on this button.
    if (event->button() != Qt::LeftButton || !FDown)
        return;
    FDown = false;
    update();
    // Qt sends the release to the pressed widget even when the pointer has left it, so dragging
    // off before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit Clicked(FTag);
}

TSelectRegistTypeOFrame::TSelectRegistTypeOFrame(QWidget* parent) : QWidget(parent)
{
    // Builds the first set of buttons for number 0, so the page has its buttons before a
    // construction is set. No OnChange is sent.
    SetReferenceNumber(0);
}

void TSelectRegistTypeOFrame::SetReferenceNumber(int value)
{
    FReferenceNumber = value;
    FRegistKoujiType = RegistKoujiTypeOf(value);
    FRegistTypes = OfferedRegistTypes(FRegistKoujiType);
    // The buttons are children of the page and would stay on it beside the new ones if they were
    // not deleted here.
    for (TRegistTypeButton* button : FButtons)
        delete button;
    FButtons.clear();
    for (TAlbumRegistType2 type : FRegistTypes) {
        auto* button = new TRegistTypeButton(int(type), RegistTypeImage(FRegistKoujiType, type),
                                             RegistTypeCaption(FRegistKoujiType, type), kCaptionOffset, 12, false, this);
        // The chosen type outlives the rebuild; if the new standard does not offer it, no button
        // is marked.
        button->SetChosen(type == FRegistType);
        connect(button, &TRegistTypeButton::Clicked, this,
                [this](int tag) { SetRegistType(TAlbumRegistType2(tag)); });
        FButtons.push_back(button);
    }
    // New buttons need placing although the page's size has not changed. The handler ignores its
    // argument, so null will do.
    resizeEvent(nullptr);
}

void TSelectRegistTypeOFrame::SetRegistType(TAlbumRegistType2 value)
{
    // Stored and reported as given; a value without a button just leaves all of them unmarked.
    FRegistType = value;
    for (TRegistTypeButton* button : FButtons)
        button->SetChosen(button->Tag() == int(value));
    emit OnChange(this, value);
}

void TSelectRegistTypeOFrame::resizeEvent(QResizeEvent*)
{
    int total = 0;
    for (TRegistTypeButton* button : FButtons)
        total += button->width();
    // One gap fewer than buttons, and none for an empty row. Three buttons 201 wide take 603 + 28
    // = 631, so in a page 1000 wide they start at 184, 399 and 614.
    total += kGap * std::max(int(FButtons.size()) - 1, 0);
    int left = (width() - total) / 2;
    for (TRegistTypeButton* button : FButtons) {
        button->move(left, kTop);
        left += button->width() + kGap;
    }
}
