/*
 * Builds the wizard's message pages from two shared parts: a box that fits its text to its own
 * size at paint time, and rows that hold a caption with a clickable word. A page composes or
 * receives its text, hands it to the box, and passes a row's Clicked on as its own signal with
 * itself as sender. The pages that have rows place everything by hand through one layout helper,
 * while the failure page relies on a Qt layout and a plain label.
 */
#include "photo/ui/AlbumMessageFrames.h"

#include "shell/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor kLinkColor(0, 128, 255);
constexpr int kLinkPoints = 13;
constexpr int kMargin = 24;
constexpr int kRowHeight = 32;

void StyleLabel(QLabel* label, int points, const QColor& color, bool underline = false)
{
    QFont font = UiFont(PointSizeToPixels(points));
    // The colour goes into the style sheet as "#rrggbb"; kLinkColor, for example, becomes #0080ff.
    font.setUnderline(underline);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
}

// The message box fills the page above the link rows.
void LayoutPage(QWidget* page, TFittedMessageBox* box, const QList<TLinkRow*>& rows)
{
    // Works upwards from the bottom margin. On a page 600 high with two visible rows, bottom
    // starts at 576, the last row lands at 544 and the one before it at 504; bottom ends at 496,
    // so the box is 496 - 16 - 24 = 456 high and stops at 480, 24 pixels above the upper row.
    int bottom = page->height() - kMargin;
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        // Tests isHidden() and not isVisible(): before the page itself is shown, isVisible() is
        // false for its rows too, and they would get no place.
        if ((*it)->isHidden())
            continue;
        bottom -= kRowHeight;
        (*it)->setGeometry(0, bottom, page->width(), kRowHeight);
        bottom -= 8;
    }
    // On a page too small for its margins and rows the differences turn negative; they are held at
    // 0.
    box->setGeometry(kMargin, kMargin, std::max(page->width() - 2 * kMargin, 0), std::max(bottom - 16 - kMargin, 0));
}

}  // namespace

TFittedMessageBox::TFittedMessageBox(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TFittedMessageBox::SetText(const QString& text)
{
    FText = text;
    update();
}

// Computed afresh on each call from the current text, font family and size, so neither a resize
// nor a new text leaves a stale result behind.
TFittedMessage TFittedMessageBox::Fitted() const
{
    return FitMessage(FText, font().family(), size());
}

void TFittedMessageBox::paintEvent(QPaintEvent*)
{
    if (FText.isEmpty())
        return;
    const TFittedMessage fitted = Fitted();
    QPainter painter(this);
    QFont shown = font();
    shown.setPixelSize(PointSizeToPixels(fitted.PointSize));
    painter.setFont(shown);
    painter.setPen(Qt::white);
    // Centres the block of lines: a block 150 high in a box of 400 starts at 125. A block taller
    // than the box starts above it and is cut at both ends.
    int y = (height() - fitted.Height()) / 2;
    for (const QString& line : fitted.Lines) {
        painter.drawText(QRect(0, y, width(), fitted.LineHeight), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                         line);
        y += fitted.LineHeight;
    }
}

TLinkRow::TLinkRow(const QString& title, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Title = new QLabel(title, this);
    StyleLabel(Title, kLinkPoints, Qt::white);
    Link = new QLabel(QStringLiteral("こちら"), this);
    StyleLabel(Link, kLinkPoints, kLinkColor, true);
    Link->setCursor(Qt::PointingHandCursor);
    // QLabel has no click signal, so the row watches the label's events and makes the click itself
    // in eventFilter.
    Link->installEventFilter(this);
    layout->addStretch();
    layout->addWidget(Title);
    layout->addWidget(Link);
    layout->addStretch();
}

// Qt sends the release to the widget that was pressed even if the pointer has left it, hence the
// test against the link's rectangle: dragging off the link before letting go cancels the click.
bool TLinkRow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Link && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && Link->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        emit Clicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TConfirmRegistKoujiFrame::TConfirmRegistKoujiFrame(QWidget* parent) : QWidget(parent)
{
    PBMsg = new TFittedMessageBox(this);
    // Only the family of this font reaches the fitting; paintEvent replaces the size with the
    // fitted one.
    PBMsg->setFont(UiFont(PointSizeToPixels(kFitMaxPoints)));
    KoujiRow = new TLinkRow(QStringLiteral("別の工事に保存したい場合は"), this);
    BookShelfRow = new TLinkRow(QStringLiteral("別の本棚に保存したい場合は"), this);
    connect(KoujiRow, &TLinkRow::Clicked, this, [this] { emit OnChangeKouji(this); });
    connect(BookShelfRow, &TLinkRow::Clicked, this, [this] { emit OnChangeBookShelf(this); });
    Refresh();
}

void TConfirmRegistKoujiFrame::SetRegistKoujiName(const QString& value)
{
    FRegistKoujiName = value;
    Refresh();
}

void TConfirmRegistKoujiFrame::SetRegistBookShelfName(const QString& value)
{
    FRegistBookShelfName = value;
    Refresh();
}

void TConfirmRegistKoujiFrame::SetNeedBookShelf(bool value)
{
    FNeedBookShelf = value;
    BookShelfRow->setVisible(value);
    Refresh();
    // Hiding or showing a row does not resize the page, so no resizeEvent follows and the layout
    // is run here. It comes after setVisible because LayoutPage gives the space of a hidden row to
    // the box.
    LayoutPage(this, PBMsg, {KoujiRow, BookShelfRow});
}

void TConfirmRegistKoujiFrame::SetIsDekigata(bool value)
{
    FIsDekigata = value;
    Refresh();
}

// Builds the whole message again from the four stored values, so the setters may be called in any
// order.
void TConfirmRegistKoujiFrame::Refresh()
{
    PBMsg->SetText(ConfirmRegistKoujiMessage(FRegistKoujiName, FRegistBookShelfName, FNeedBookShelf, FIsDekigata));
    update();
}

void TConfirmRegistKoujiFrame::resizeEvent(QResizeEvent*)
{
    LayoutPage(this, PBMsg, {KoujiRow, BookShelfRow});
}

TAlertFrame::TAlertFrame(QWidget* parent) : QWidget(parent)
{
    PBMsg = new TFittedMessageBox(this);
    PBMsg->setFont(UiFont(PointSizeToPixels(kFitMaxPoints)));
    KoujiRow = new TLinkRow(QStringLiteral("別の工事に保存したい場合は"), this);
    connect(KoujiRow, &TLinkRow::Clicked, this, [this] { emit OnChangeKouji(this); });
}

void TAlertFrame::resizeEvent(QResizeEvent*)
{
    LayoutPage(this, PBMsg, {KoujiRow});
}

TRegistAlbumErrorFrame::TRegistAlbumErrorFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    LBInfo = new QLabel(QStringLiteral("台帳を作成しますか？"), this);
    LBInfo->setAlignment(Qt::AlignCenter);
    LBInfo->setWordWrap(true);
    StyleLabel(LBInfo, 14, Qt::white);
    layout->addWidget(LBInfo);
}

void TRegistAlbumErrorFrame::SetInfoText(const QString& text)
{
    if (text.isEmpty())
        return;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    LBInfo->setText(shown);
}
