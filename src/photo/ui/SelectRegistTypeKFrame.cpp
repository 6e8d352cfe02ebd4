/*
 * Shows two panels side by side, of which at most one is chosen. MakePanel builds each panel and
 * installs this page as event filter on the panel and its children, so a click on any of them
 * arrives in eventFilter. From there SetRegistType stores the type, brings colours and pictures of
 * both panels into line with it, and emits OnChange. Sizes are fixed numbers; resizing only moves
 * the panels and lays out their contents again.
 */
#include "photo/ui/SelectRegistTypeKFrame.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kChosenBack(255, 204, 0);
constexpr int kPanelWidth = 400;
constexpr int kPanelHeight = 420;
constexpr int kPanelGap = 24;
constexpr int kCheckTop = 20;

}  // namespace

TTypePictureBox::TTypePictureBox(const QString& chosen, const QString& unchosen, QWidget* parent)
    : QWidget(parent), FChosenImage(LoadPngResource(chosen)), FUnchosenImage(LoadPngResource(unchosen))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The box starts at the size of the unchosen picture. LayoutPanel keeps that size for the
    // check mark but stretches the icon's box to the panel's width.
    resize(FUnchosenImage.size());
}

void TTypePictureBox::SetChosen(bool value)
{
    FChosen = value;
    update();
}

void TTypePictureBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& image = FChosen ? FChosenImage : FUnchosenImage;
    // Centred in whatever size the box has, so the two pictures may differ in size without
    // shifting off centre.
    painter.drawImage(QPoint((width() - image.width()) / 2, (height() - image.height()) / 2), image);
}

// Fills the caller's member pointers through the reference parameters and returns the panel. The
// pictures are loaded by name with "_S" for chosen and "_N" for unchosen, so USE_BOX gives
// USE_BOX_S and USE_BOX_N.
QWidget* TSelectRegistTypeKFrame::MakePanel(TTypePictureBox*& check, TTypePictureBox*& icon, const QString& iconName,
                                            QLabel*& title, QLabel*& line1, QLabel*& line2, const QString& titleText,
                                            const QString& text1, const QString& text2)
{
    auto* panel = new QWidget(this);
    // Colour's style sheet selects #TypePanel, so its border and background reach the panel and
    // not the widgets inside it. The two names must stay the same.
    panel->setObjectName(QStringLiteral("TypePanel"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setCursor(Qt::PointingHandCursor);
    check = new TTypePictureBox(QStringLiteral("CHECK_S_IMAGE"), QStringLiteral("CHECK_N_IMAGE"), panel);
    icon = new TTypePictureBox(iconName + QStringLiteral("_S"), iconName + QStringLiteral("_N"), panel);
    title = new QLabel(titleText, panel);
    title->setFont(UiFont(PointSizeToPixels(18), true));
    line1 = new QLabel(text1, panel);
    line2 = new QLabel(text2, panel);
    for (QLabel* label : {line1, line2})
        label->setFont(UiFont(PointSizeToPixels(12)));
    // The children need the filter too, since a mouse event goes first to the widget under the
    // pointer, which is often a label or picture and not the panel.
    for (QWidget* w : std::initializer_list<QWidget*>{panel, check, icon, title, line1, line2})
        w->installEventFilter(this);
    for (QLabel* label : {title, line1, line2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    }
    return panel;
}

TSelectRegistTypeKFrame::TSelectRegistTypeKFrame(QWidget* parent) : QWidget(parent)
{
    PanelAlbum = MakePanel(PBAlbum, PBAlbumIcon, QStringLiteral("NOT_USE_BOX"), Label1, Label2, Label3,
                           QStringLiteral("標準"), QStringLiteral("黒板の第二項目名（工種・工事場所など）ごとに"),
                           QStringLiteral("台帳を仕分けます。"));
    PanelBox = MakePanel(PBBox, PBBoxIcon, QStringLiteral("USE_BOX"), Label4, Label5, Label6,
                         QStringLiteral("カスタム"), QStringLiteral("黒板の第三項目名（記号など）ごとに、さらに細かく"),
                         QStringLiteral("台帳を仕分けることができます。"));
    // Painted directly as unchosen, matching the initial art2None. Going through SetRegistType
    // would emit OnChange from the constructor.
    Colour(PanelAlbum, false, {Label1, Label2, Label3});
    Colour(PanelBox, false, {Label4, Label5, Label6});
}

void TSelectRegistTypeKFrame::Colour(QWidget* panel, bool chosen, const QList<QLabel*>& labels)
{
    // The unchosen panel keeps the page's colour; a thin frame shows where it can be clicked.
    panel->setStyleSheet(chosen ? QStringLiteral("#TypePanel { background: %1; border: 2px solid %1; border-radius: 12px; }")
                                      .arg(kChosenBack.name())
                                : QStringLiteral("#TypePanel { background: transparent; border: 2px solid #5a5b5c; "
                                                 "border-radius: 12px; }"));
    const QString ink = chosen ? QStringLiteral("black") : QStringLiteral("white");
    for (QLabel* label : labels)
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(ink));
}

void TSelectRegistTypeKFrame::SetRegistType(TAlbumRegistType2 value)
{
    // Everything below works from the stored value, not from the argument, so an unsupported type
    // leaves both panels unchosen and is reported as art2None.
    FRegistType = (value == art2Album || value == art2Box) ? value : art2None;
    Colour(PanelAlbum, FRegistType == art2Album, {Label1, Label2, Label3});
    Colour(PanelBox, FRegistType == art2Box, {Label4, Label5, Label6});
    PBAlbum->SetChosen(FRegistType == art2Album);
    PBAlbumIcon->SetChosen(FRegistType == art2Album);
    PBBox->SetChosen(FRegistType == art2Box);
    PBBoxIcon->SetChosen(FRegistType == art2Box);
    // Emitted on every call, even when the type is unchanged, and only after both panels show the
    // new state.
    emit OnChange(this, FRegistType);
    update();
}

bool TSelectRegistTypeKFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Only the release of the left button chooses; all other events go on to the base class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Climbs from the widget that got the event to the panel holding it: a release on Label5
        // reaches PanelBox and gives art2Box. Returning true ends the handling there, so the same
        // release is not processed again further up.
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (w == PanelAlbum || w == PanelBox) {
                SetRegistType(w == PanelAlbum ? art2Album : art2Box);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Stacks the parts downwards, each placed from the bottom of the one above, so the order of these
// lines matters. With a check mark 40 high, the title is at 72, the icon at 123, and the lines at
// 326 and 353; the last ends at 376, inside the panel's 420.
void TSelectRegistTypeKFrame::LayoutPanel(QWidget* panel, TTypePictureBox* check, TTypePictureBox* icon, QLabel* title,
                                          QLabel* line1, QLabel* line2)
{
    const int w = panel->width();
    check->move((w - check->width()) / 2, kCheckTop);
    title->setGeometry(0, kCheckTop + check->height() + 12, w, 36);
    icon->setGeometry(0, title->geometry().bottom() + 16, w, 180);
    line1->setGeometry(8, icon->geometry().bottom() + 24, w - 16, 24);
    line2->setGeometry(8, line1->geometry().bottom() + 4, w - 16, 24);
}

void TSelectRegistTypeKFrame::resizeEvent(QResizeEvent*)
{
    // Centres the pair. In a page 1000 wide, left is (1000 - 800 - 24) / 2 = 88 and the second
    // panel starts at 512, leaving 88 on its right. The top stops at 0 on a low page, so the check
    // marks stay in view.
    const int left = (width() - 2 * kPanelWidth - kPanelGap) / 2;
    const int top = std::max((height() - kPanelHeight) / 2, 0);
    PanelAlbum->setGeometry(left, top, kPanelWidth, kPanelHeight);
    PanelBox->setGeometry(left + kPanelWidth + kPanelGap, top, kPanelWidth, kPanelHeight);
    LayoutPanel(PanelAlbum, PBAlbum, PBAlbumIcon, Label1, Label2, Label3);
    LayoutPanel(PanelBox, PBBox, PBBoxIcon, Label4, Label5, Label6);
}
