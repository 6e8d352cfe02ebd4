/*
 * Builds the message pages a wizard shows. MakeLabel gives the captions their font, wrapping,
 * colour and line breaks, and SetMessageText later restyles one of them in place. The first two
 * pages leave placement to a layout, while the last one sizes its labels once in the constructor
 * and positions them itself on each resize.
 */
#include "blackboard/ui/RegistMessageFrames.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace {

QLabel* MakeLabel(QWidget* parent, const QString& text, int points, const QColor& color)
{
    auto* label = new QLabel(MessageLabelText(text), parent);
    label->setFont(UiFont(PointSizeToPixels(points)));
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // A style sheet takes precedence over the palette, so recolouring a label later has to go
    // through the style sheet, as SetMessageText does.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    return label;
}

}  // namespace

QString MessageLabelText(const QString& text)
{
    QString shown = text;
    // Only the pair is replaced; a lone CR or LF passes through unchanged.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

TAbortedFrame::TAbortedFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    LBNotInstalled = MakeLabel(this, QStringLiteral("端末をパソコンに接続し直してください。"), 12, Qt::white);
    LBNotInstalled->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->addWidget(LBNotInstalled);
    layout->addStretch();
    PBUpdate = new QWidget(this);
    // It is in no layout, and a child is shown along with its parent unless hidden explicitly.
    PBUpdate->hide();
}

TFinishedRegistKokubanFrame::TFinishedRegistKokubanFrame(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    LBMessage = MakeLabel(
        this,
        QStringLiteral("続けて、他の黒板を登録しますか？\r\n\r\n続ける場合には「次へ」をクリックして下さい"),
        12, Qt::white);
    layout->addWidget(LBMessage);
}

void TFinishedRegistKokubanFrame::SetMessageText(const QString& text, const QColor& color)
{
    LBMessage->setAlignment(Qt::AlignCenter);
    LBMessage->setFont(UiFont(PointSizeToPixels(12)));
    LBMessage->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name()));
    LBMessage->setText(MessageLabelText(text));
}

TFinishedRegistKokubanFrame2::TFinishedRegistKokubanFrame2(QWidget* parent) : QWidget(parent)
{
    LBTitle = MakeLabel(
        this, QStringLiteral("『Tovelin工事黒板』で黒板の一括登録をタップすると\r\n黒板のダウンロードを開始します。"),
        18, Qt::white);
    LBTitle->setWordWrap(false);
    LBTitle->setAlignment(Qt::AlignCenter);
    Image1 = new QLabel(this);
    Image1->setPixmap(QPixmap::fromImage(LoadPngResource(QStringLiteral("REGIST_FINISHED_PICTURE"))));
    Image1->setStyleSheet(QStringLiteral("background: transparent;"));
    LBAlert = MakeLabel(this,
                        QStringLiteral("※黒板データが端末にダウンロードをされない場合は5日後に削除されます。\r\n"
                                       "※端末がネットワークに接続している必要があります。"),
                        12, Qt::red);
    LBAlert->setWordWrap(false);
    // No layout manages these three, so they need their final size here; resizeEvent only moves
    // them.
    for (QLabel* label : {LBTitle, Image1, LBAlert})
        label->adjustSize();
}

void TFinishedRegistKokubanFrame2::resizeEvent(QResizeEvent*)
{
    const QSize picture = Image1->size();
    // The picture goes first because both texts are placed from its y(). With a page 600 high and
    // a picture 200 high its top is 300 - 8 - 100 = 192; the title then ends at 184 and the alert
    // starts at 424.
    Image1->move((width() - picture.width()) / 2, height() / 2 - 8 - picture.height() / 2);
    LBTitle->move((width() - LBTitle->width()) / 2, Image1->y() - 8 - LBTitle->height());
    LBAlert->move((width() - LBAlert->width()) / 2, Image1->y() + picture.height() + 32);
}
