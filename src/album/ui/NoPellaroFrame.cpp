/*
 * Builds three labels and two buttons as direct children and places them by hand, without a
 * layout. The constructor creates and places them once, and each resize runs FrameResize again to
 * centre them for the new size. A click on a button opens the address that DownloadUrl puts
 * together for its edition.
 */
#include "album/ui/NoPellaroFrame.h"

#include "shell/AppServices.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr int kButtonHeight = 40;
// Counted from the top of the label, not from its bottom edge.
constexpr int kButtonBelowLabel = 48;
constexpr int kButtonMinWidth = 420;

QLabel* MakeLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFont(16));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(palette);
    // No layout sizes the label, and CenterAt needs its real width.
    label->adjustSize();
    return label;
}

QPushButton* MakeButton(const QString& text, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFont(UiFont(16, true));
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 20 is half of kButtonHeight, which makes the ends round; change the two
    // together.
    button->setStyleSheet(QStringLiteral("QPushButton { background: rgb(255, 204, 0); color: rgb(40, 41, 42);"
                                         " border: none; border-radius: 20px; padding: 0 24px; }"
                                         "QPushButton:pressed { background: rgb(230, 184, 0); }"
                                         "QPushButton:focus { border: 2px solid white; }"));
    // A size hint 400 wide gives 448, while one of 300 gives the minimum of 420.
    button->resize(std::max(kButtonMinWidth, button->sizeHint().width() + 48), kButtonHeight);
    return button;
}

void CenterAt(QWidget* widget, int parentWidth, int top)
{
    // A widget wider than the frame gets a negative left edge and is cut equally on both sides.
    widget->move((parentWidth - widget->width()) / 2, top);
}

}  // namespace

TNoPellaroFrame::TNoPellaroFrame(QWidget* parent) : QWidget(parent)
{
    LBTitle = MakeLabel(QStringLiteral("工事写真台帳の作成には「Pellaro」の2020以上がインストールされている必要があります。"), this);
    LBDownloadTrial = MakeLabel(QStringLiteral("ご購入前に体験したい方はこちら"), this);
    LBDownload = MakeLabel(QStringLiteral("StandardまたはProfessionalをご購入済みの方はこちら"), this);
    BtnDownloadTrial = MakeButton(QStringLiteral("「Pellaro」体験版のダウンロードはこちらへ"), this);
    BtnDownload = MakeButton(QStringLiteral("「Pellaro」のダウンロードはこちらへ"), this);
    setTabOrder(BtnDownloadTrial, BtnDownload);
    // The address is built at the click, so it uses the base address valid at that moment.
    connect(BtnDownloadTrial, &QPushButton::clicked, this, [] { ShellExecuteOpen(DownloadUrl(true)); });
    connect(BtnDownload, &QPushButton::clicked, this, [] { ShellExecuteOpen(DownloadUrl(false)); });
    FrameResize();
}

QString TNoPellaroFrame::DownloadUrl(bool trial)
{
    return TAppServices::MakerApiBaseUrl() + QStringLiteral("/redirect/connect/koujikokuban/?type=")
           + (trial ? QStringLiteral("pellaro_download_trial") : QStringLiteral("pellaro_download"));
}

void TNoPellaroFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FrameResize();
}

void TNoPellaroFrame::FrameResize()
{
    // For a height of 600 the step is 100: the title stands at 100, the labels at 200 and 400,
    // their buttons at 248 and 448. Each button reads its label's position, so the label must be
    // moved first.
    const int h = height() / 6;
    const int w = width();
    CenterAt(LBTitle, w, h);
    CenterAt(LBDownloadTrial, w, 2 * h);
    CenterAt(BtnDownloadTrial, w, LBDownloadTrial->y() + kButtonBelowLabel);
    CenterAt(LBDownload, w, 4 * h);
    CenterAt(BtnDownload, w, LBDownload->y() + kButtonBelowLabel);
}
