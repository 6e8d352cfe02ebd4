/*
 * Offers the two registration kinds as picture buttons with one marked as chosen. A button only
 * follows its own press and emits its kind; the frame's setter then marks the matching button and
 * emits Callback. Clicks and calls from code share that setter, so the owner hears of both in the
 * same way.
 */
#include "photo/ui/SelectAlbumRegistKindFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Offsets count from the picture's top: the title begins at 222 and the description at 222 + 38 =
// 260.
constexpr int kTitleOffset = 222;
constexpr int kDescriptionOffset = 38;
constexpr int kGap = 14;
constexpr int kAboveMiddle = 8;

// drawText breaks lines at "\n", so the "\r" of each pair is dropped before drawing.
QString Shown(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

}  // namespace

TAlbumKindButton::TAlbumKindButton(TAlbumRegistKind kind, const QString& image, const QString& title,
                                   const QString& description, QWidget* parent)
    : QWidget(parent),
      FKind(kind),
      FNormal(LoadPngResource(image + QStringLiteral("_N"))),
      FSelected(LoadPngResource(image + QStringLiteral("_S"))),
      FTitle(title),
      FDescription(description)
{
    setCursor(Qt::PointingHandCursor);
    // One pixel more for the pressed picture.
    setFixedSize(FNormal.size() + QSize(1, 1));
}

void TAlbumKindButton::SetChosen(bool value)
{
    FChosen = value;
    update();
}

void TAlbumKindButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Picture and texts are all placed from this origin, so a pressed button moves as one piece.
    const QPoint origin = FDown ? QPoint(1, 1) : QPoint(0, 0);
    painter.drawImage(origin, FChosen ? FSelected : FNormal);
    const int w = FNormal.width();
    painter.setPen(Qt::white);
    painter.setFont(UiFont(PointSizeToPixels(14), true));
    // Measured after the bold title font is set, since the metrics belong to the painter's current
    // font.
    const int titleHeight = painter.fontMetrics().height();
    painter.drawText(QRect(origin.x(), origin.y() + kTitleOffset, w, titleHeight), Qt::AlignHCenter | Qt::AlignTop,
                     FTitle);
    painter.setFont(UiFont(PointSizeToPixels(10)));
    painter.drawText(QRect(origin.x(), origin.y() + kTitleOffset + kDescriptionOffset, w,
                           height() - kTitleOffset - kDescriptionOffset),
                     Qt::AlignHCenter | Qt::AlignTop, Shown(FDescription));
}

void TAlbumKindButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FDown = true;
    update();
}

void TAlbumKindButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FDown)
        return;
    // The press is ended before the signal goes out, and nothing touches the button after it. A
    // release outside the button ends the press without a choice.
    FDown = false;
    update();
    if (rect().contains(event->position().toPoint()))
        emit Clicked(FKind);
}

TSelectAlbumRegistKindFrame::TSelectAlbumRegistKindFrame(QWidget* parent) : QWidget(parent)
{
    // The position in the array is the position on the page: index 0 stands on the left.
    FButtons[0] = new TAlbumKindButton(arkKokuban, QStringLiteral("ARK_KOKUBAN"), QStringLiteral("黒板の項目ごと"),
                                       QStringLiteral("工事場所、測点など\r\n黒板に記入した内容ごとに写真を\r\n"
                                                      "仕分けます。＊建築向け"),
                                       this);
    FButtons[1] = new TAlbumKindButton(arkOrganizeInfo, QStringLiteral("ARK_ORGANIZE"), QStringLiteral("写真整理情報"),
                                       QStringLiteral("工種、種別、細別など\r\n仕分け情報ごとに写真を\r\n"
                                                      "仕分けます。＊土木向け"),
                                       this);
    for (TAlbumKindButton* button : FButtons)
        connect(button, &TAlbumKindButton::Clicked, this, &TSelectAlbumRegistKindFrame::SetAlbumRegistkind);
}

// Emits Callback on each call, even when the value has not changed. A value that matches neither
// button leaves both unmarked.
void TSelectAlbumRegistKindFrame::SetAlbumRegistkind(TAlbumRegistKind value)
{
    FKind = value;
    for (TAlbumKindButton* button : FButtons)
        button->SetChosen(button->Kind() == value);
    emit Callback(this, value);
}

void TSelectAlbumRegistKindFrame::resizeEvent(QResizeEvent*)
{
    const QSize one = FButtons[0]->size();
    // For a page of 800 x 600 and buttons of 300 x 400, total is 614, the buttons stand at 93 and
    // 407, and top is 300 - 8 - 200 = 92, slightly above the middle.
    const int total = one.width() * 2 + kGap;
    const int left = (width() - total) / 2;
    const int top = height() / 2 - kAboveMiddle - one.height() / 2;
    FButtons[0]->move(left, top);
    FButtons[1]->move(left + one.width() + kGap, top);
}
