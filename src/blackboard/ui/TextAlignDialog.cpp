/*
 * Lets the user pick one font size, one horizontal and one vertical alignment from three rows of
 * picture buttons. FTextInfo is the single source of truth: a click writes its tag there, and
 * UpdateChoices then derives the state of each button from it. ShowDialog unpacks the starting
 * value, and Finish packs the result and queues the callback. FFinished makes sure that a dialog
 * ends only once, whether through a button or through CloseDialog.
 */
#include "blackboard/ui/TextAlignDialog.h"

#include "blackboard/KokubanTextInfoPack.h"
#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

QPointer<TTextAlignDialog> gTextAlign;

// The position of a stem is the button's tag and is cast straight to the enum value, so the order
// of these three tables must match the order of the enums in KokubanTypes.h.
const QString kFontStems[] = {QStringLiteral("FONT_SMALL"), QStringLiteral("FONT_MIDDLE"), QStringLiteral("FONT_LARGE"),
                              QStringLiteral("FONT_BIG")};
const QString kHorzStems[] = {QStringLiteral("HORZ_LEFT"), QStringLiteral("HORZ_CENTER"), QStringLiteral("HORZ_RIGHT")};
const QString kVertStems[] = {QStringLiteral("VERT_TOP"), QStringLiteral("VERT_CENTER"), QStringLiteral("VERT_BOTTOM")};

constexpr int kChoiceSize = 32;
constexpr int kChoiceGap = 30;
constexpr int kRowStep = 70;
constexpr int kSideMargin = 60;

QLabel* WhiteLabel(const QString& text, int pixels, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFont(pixels));
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    return label;
}

// Places a row's buttons from right to left, the highest value first, the rightmost
// ending at right, vertically centred on y.
template <size_t N>
void PlaceRow(const std::array<TTextAlignChoice*, N>& row, int right, int y)
{
    int x = right;
    // The test decrements i after comparing, so the unsigned index runs from N - 1 down to 0
    // without wrapping. With three buttons and right = 600, they land at x = 568 (index 2), 506
    // (index 1) and 444 (index 0).
    for (size_t i = N; i-- > 0;) {
        x -= kChoiceSize;
        row[i]->move(x, y - kChoiceSize / 2);
        x -= kChoiceGap;
    }
}

}  // namespace

TTextAlignChoice::TTextAlignChoice(const QString& stem, int tag, QWidget* parent)
    : QWidget(parent), FStem(stem), FTag(tag)
{
    resize(kChoiceSize, kChoiceSize);
    setCursor(Qt::PointingHandCursor);
}

void TTextAlignChoice::SetChosen(bool chosen)
{
    // Since UpdateChoices calls this for the whole row, the early return limits repainting to the
    // buttons whose state really changes.
    if (FChosen == chosen)
        return;
    FChosen = chosen;
    update();
}

QString TTextAlignChoice::ImageName() const { return FStem + (FChosen ? QStringLiteral("_ON") : QStringLiteral("_OFF")); }

void TTextAlignChoice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(rect(), LoadPngResource(ImageName()));
}

void TTextAlignChoice::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt delivers the release to the widget that was pressed, even when the pointer has left it.
    // The rectangle test therefore lets the user cancel a press by dragging off the button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(FTag);
}

TTextAlignDialog::TTextAlignDialog(QWidget* owner) : TCustomBackForm(owner)
{
    // The picture's size drives both LayoutPanel and paintEvent, so it is loaded before anything
    // else and kept.
    FBackPng = LoadPngResource(QStringLiteral("TEXT_ALIGN_BACK"));
    LBTitle = WhiteLabel(QStringLiteral("備考欄の一括編集"), 24, this);
    LBFontSize = WhiteLabel(QStringLiteral("文字のサイズ"), 21, this);
    LBHorz = WhiteLabel(QStringLiteral("文字揃え"), 21, this);
    LBVert = WhiteLabel(QStringLiteral("文字の配置"), 21, this);
    for (int i = 0; i < 4; ++i) {
        PBFontArray[size_t(i)] = new TTextAlignChoice(kFontStems[i], i, this);
        // The button doesn't change its own look. The handler stores the tag and lets
        // UpdateChoices switch the old choice off and the new one on.
        connect(PBFontArray[size_t(i)], &TTextAlignChoice::clicked, this, [this](int tag) {
            FTextInfo.FFontSize = TKokubanFontSizeType(tag);
            UpdateChoices();
        });
    }
    for (int i = 0; i < 3; ++i) {
        PBHorzArray[size_t(i)] = new TTextAlignChoice(kHorzStems[i], i, this);
        connect(PBHorzArray[size_t(i)], &TTextAlignChoice::clicked, this, [this](int tag) {
            FTextInfo.FHorzAlign = TKokubanHorzAlign(tag);
            UpdateChoices();
        });
        PBVertArray[size_t(i)] = new TTextAlignChoice(kVertStems[i], i, this);
        connect(PBVertArray[size_t(i)], &TTextAlignChoice::clicked, this, [this](int tag) {
            FTextInfo.FVertAlign = TKokubanVertAlign(tag);
            UpdateChoices();
        });
    }
    PBCancel = new TImageButton(QStringLiteral("NOKOUJI_CANCEL_N"), this);
    PBCancel->resize(LoadPngResource(QStringLiteral("NOKOUJI_CANCEL_N")).size() + QSize(1, 1));
    PBCancel->setCursor(Qt::PointingHandCursor);
    connect(PBCancel, &TImageButton::clicked, this, &TTextAlignDialog::PBCancelClick);
    PBReturn = new TImageButton(QStringLiteral("OPTION_NEXT_IMAGE"), this);
    PBReturn->resize(LoadPngResource(QStringLiteral("OPTION_NEXT_IMAGE")).size() + QSize(1, 1));
    PBReturn->setCursor(Qt::PointingHandCursor);
    connect(PBReturn, &TImageButton::clicked, this, &TTextAlignDialog::PBReturnClick);
    // Must come after the loops, because UpdateChoices dereferences all the buttons in the three
    // arrays.
    UpdateChoices();
}

TTextAlignDialog::~TTextAlignDialog()
{
    // Covers a dialog that is destroyed without going through Finish or CloseDialog.
    if (gTextAlign == this)
        gTextAlign = nullptr;
}

void TTextAlignDialog::ShowDialog(QWidget* AOwnerForm, TTextAlignCallback ACallback, uint32_t ATextAlignInfo)
{
    // While a dialog is shown, the new callback is dropped without being called.
    if (gTextAlign)
        return;
    auto* dialog = new TTextAlignDialog(AOwnerForm);
    gTextAlign = dialog;
    // The mask drops the top byte before unpacking: 0xFF010203 becomes 0x010203.
    dialog->SetTextAlignInfo(UnpackKokubanTextInfo(ATextAlignInfo & 0xFFFFFF));
    dialog->Callback = std::move(ACallback);
    dialog->SetOwnerForm(AOwnerForm, false);
}

void TTextAlignDialog::CloseDialog()
{
    TTextAlignDialog* dialog = gTextAlign;
    if (!dialog)
        return;
    gTextAlign = nullptr;
    // The object lives on until the event loop deletes it. Setting the flag makes Finish return at
    // once if a click still arrives, so the callback stays unused.
    dialog->FFinished = true;
    dialog->hide();
    dialog->RestoreOwnerCanResize();
    dialog->deleteLater();
}

TTextAlignDialog* TTextAlignDialog::Current() { return gTextAlign; }

void TTextAlignDialog::SetTextAlignInfo(const TKokubanTextInfo& info)
{
    FTextInfo = info;
    UpdateChoices();
    update();
}

void TTextAlignDialog::UpdateChoices()
{
    // Tags within a row are distinct, so at most one button per row is on. A value that matches no
    // tag leaves its row with all buttons off.
    for (TTextAlignChoice* choice : PBFontArray)
        choice->SetChosen(choice->Tag() == int(FTextInfo.FFontSize));
    for (TTextAlignChoice* choice : PBHorzArray)
        choice->SetChosen(choice->Tag() == int(FTextInfo.FHorzAlign));
    for (TTextAlignChoice* choice : PBVertArray)
        choice->SetChosen(choice->Tag() == int(FTextInfo.FVertAlign));
}

void TTextAlignDialog::PBReturnClick() { Finish(true); }
void TTextAlignDialog::PBCancelClick() { Finish(false); }

void TTextAlignDialog::Finish(bool ok)
{
    // A second click before the deferred deletion would otherwise deliver the result twice.
    if (FFinished)
        return;
    FFinished = true;
    hide();
    RestoreOwnerCanResize();
    if (gTextAlign == this)
        gTextAlign = nullptr;
    deleteLater();
    // The callback runs once the dialog is gone and the click has unwound.
    if (TTextAlignCallback callback = std::move(Callback)) {
        // Packed now, since the dialog may be deleted by the time the queued call runs; the lambda
        // holds only its own copies. After Cancel it still carries the edited values with ok
        // false, so the receiver must test ok first.
        const uint32_t packed = PackKokubanTextInfo(FTextInfo);
        // The application object is the context because Qt discards queued calls whose receiver
        // has been destroyed, which would happen if the dialog were used.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [callback = std::move(callback), ok, packed] { callback(ok, packed); }, Qt::QueuedConnection);
    }
}

void TTextAlignDialog::LayoutPanel()
{
    const int W = FBackPng.width();
    const int H = FBackPng.height();
    // e and c are the left and top of the centred picture. In a form 800 wide with a picture 500
    // wide, e is 150, labels start at 210 and the button rows end at 590.
    const int e = (width() - W) / 2;
    const int c = (height() - H) / 2;
    LBTitle->move(e + (W - LBTitle->width()) / 2, c + 50);
    const int y2 = c + H / 2;
    const int ys[] = {y2 - kRowStep, y2, y2 + kRowStep};
    QLabel* labels[] = {LBFontSize, LBHorz, LBVert};
    for (int i = 0; i < 3; ++i)
        labels[i]->move(e + kSideMargin, ys[i] - labels[i]->height() / 2);
    const int right = e + W - kSideMargin;
    PlaceRow(PBFontArray, right, ys[0]);
    PlaceRow(PBHorzArray, right, ys[1]);
    PlaceRow(PBVertArray, right, ys[2]);
    const int cx = width() / 2;
    const int buttonsY = c + H - 70;
    // The two buttons stand 10 to either side of the centre line, leaving a gap of 20.
    PBCancel->move(cx - 10 - PBCancel->width(), buttonsY - PBCancel->height() / 2);
    PBReturn->move(cx + 10, buttonsY - PBReturn->height() / 2);
}

void TTextAlignDialog::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    const int W = FBackPng.width();
    const int H = FBackPng.height();
    painter.drawImage((width() - W) / 2, (height() - H) / 2, FBackPng);
    painter.setPen(QColor(66, 66, 66));
    const int length = W - 2 * kSideMargin;
    const int left = (width() - length) / 2;
    const int cy = height() / 2;
    // Rows are kRowStep = 70 apart, so offsets of about 35 fall midway between them. Each pair of
    // neighbouring offsets makes one separator two pixels thick. drawLine includes its end point,
    // hence the - 1.
    for (int dy : {-35, -34, 35, 36})
        painter.drawLine(left, cy + dy, left + length - 1, cy + dy);
}
