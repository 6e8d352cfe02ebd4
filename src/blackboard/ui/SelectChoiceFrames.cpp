/*
 * Implements pages that offer two picture buttons and hold at most one as chosen. A left click
 * released inside a button emits Clicked with its number; the base page hands it to the virtual
 * Chosen, where the derived page turns it into its own enum value and calls its setter. The setter
 * asks SetChoice first, which drops repeats, and then stores the value and emits the page's
 * signal, so clicks and calls from code share one path.
 */
#include "blackboard/ui/SelectChoiceFrames.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The caption starts this far below the button's top.
constexpr int kCaptionTop = 200;
}  // namespace

TPictureChoiceButton::TPictureChoiceButton(int number, const QString& normal, const QString& selected, const QString& caption,
                             QWidget* parent)
    : QWidget(parent),
      FNumber(number),
      FNormal(LoadPngResource(normal)),
      FSelectedImage(LoadPngResource(selected)),
      FCaption(caption)
{
    setCursor(Qt::PointingHandCursor);
    // The normal picture fixes the widget's size; a larger selected picture would be cut off at
    // its edges.
    resize(FNormal.size());
}

void TPictureChoiceButton::SetSelected(bool value)
{
    FSelected = value;
    update();
}

void TPictureChoiceButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // While pressed, the picture shifts one pixel right and down; the caption stays where it is.
    const int offset = FBtnDown ? 1 : 0;
    painter.drawImage(QPoint(offset, offset), FSelected ? FSelectedImage : FNormal);
    if (FCaption.isEmpty())
        return;
    painter.setPen(Qt::white);
    painter.setFont(UiFont(PointSizeToPixels(12)));
    QString caption = FCaption;
    // drawText breaks the line at the LF alone, so the CR of a CR LF caption is dropped.
    caption.remove(QLatin1Char('\r'));
    painter.drawText(QRect(0, kCaptionTop, width(), height() - kCaptionTop), Qt::AlignHCenter | Qt::AlignTop,
                     caption);
}

void TPictureChoiceButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        FBtnDown = true;
        update();
    }
}

void TPictureChoiceButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    FBtnDown = false;
    update();
    // Qt sends the release to the widget that got the press even when the pointer has left it, so
    // dragging out before letting go cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit Clicked(FNumber);
}

TTwoChoiceFrame::TTwoChoiceFrame(const char* normal1, const char* selected1, const char* normal2,
                                 const char* selected2, const QString& caption1, const QString& caption2,
                                 QWidget* parent)
    : QWidget(parent)
{
    FPBArray[0] = new TPictureChoiceButton(1, QString::fromLatin1(normal1), QString::fromLatin1(selected1), caption1, this);
    FPBArray[1] = new TPictureChoiceButton(2, QString::fromLatin1(normal2), QString::fromLatin1(selected2), caption2, this);
    // The lambda calls the virtual Chosen at click time, when the derived page is complete;
    // calling it directly from this constructor would reach the pure virtual.
    for (TPictureChoiceButton* button : FPBArray)
        connect(button, &TPictureChoiceButton::Clicked, this, [this](int number) { Chosen(number); });
}

bool TTwoChoiceFrame::SetChoice(int number)
{
    // FChoice starts at 0, so clearing a page that has no choice yet counts as unchanged.
    if (number == FChoice)
        return false;
    FChoice = number;
    // Number 0 matches neither button and so deselects both.
    for (TPictureChoiceButton* button : FPBArray)
        button->SetSelected(button->Number() == number);
    return true;
}

void TTwoChoiceFrame::resizeEvent(QResizeEvent*)
{
    const int half = width() / 2;
    for (TPictureChoiceButton* button : FPBArray) {
        // With a page 801 wide, half is 400, and buttons 300 wide land at x = 50 and 450.
        const int left = button->Number() == 1 ? 0 : half;
        button->move(left + (half - button->width()) / 2, (height() - button->height()) / 2);
    }
}

TSelectTCIMFrame::TSelectTCIMFrame(QWidget* parent)
    : TTwoChoiceFrame("TCIM_NOTUSE_N", "TCIM_NOTUSE_S", "TCIM_USE_N", "TCIM_USE_S",
                      QStringLiteral("システム連携せずに\r\n黒板を作成する"),
                      QStringLiteral("システム連携して\r\n黒板を作成する"), parent)
{
}

void TSelectTCIMFrame::SetTCIMUse(TTCIMUse value)
{
    // A value other than the two choices maps to 0, which clears the buttons and is still reported
    // if one was chosen before.
    if (!SetChoice(value == tcimNotUse ? 1 : value == tcimUse ? 2 : 0))
        return;
    // Stored before the signal, so a listener that reads TCIMUse() gets the new value.
    FTcimUse = value;
    emit OnSelectUse(value);
}

void TSelectTCIMFrame::Chosen(int number) { SetTCIMUse(number == 1 ? tcimNotUse : tcimUse); }

// The empty captions make paintEvent stop after the picture.
TSelectKijunKindFrame::TSelectKijunKindFrame(QWidget* parent)
    : TTwoChoiceFrame("KIJUN_NORMAL2_N", "KIJUN_NORMAL2_S", "KIJUN_CALS_N", "KIJUN_CALS_S", QString(), QString(),
                      parent)
{
}

void TSelectKijunKindFrame::SetSelectedKijunKind(TPellaroKijunKind value)
{
    // Same mapping as in SetTCIMUse: choosing the current kind again emits nothing.
    if (!SetChoice(value == pkkNormal ? 1 : value == pkkCals ? 2 : 0))
        return;
    FSelectedKijunKind = value;
    emit OnSelectKijun(value);
}

void TSelectKijunKindFrame::Chosen(int number) { SetSelectedKijunKind(number == 1 ? pkkNormal : pkkCals); }
