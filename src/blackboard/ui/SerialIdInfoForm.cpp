/*
 * Shows a notice over an owner form, with a title, an explanation, a picture and a Yes button
 * stacked in one centred block. ShowSerialIdInfoForm creates the form and stores the event in it,
 * and gInfoForm tracks it until Release. Both Answer and CloseSerialIdInfoForm end in Release, but
 * only Answer runs the event.
 */
#include "blackboard/ui/SerialIdInfoForm.h"

#include "shell/ArtResources.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QPainter>

namespace {

// A QPointer turns null by itself when the form is destroyed in some other way, so the check in
// ShowSerialIdInfoForm never sees a dangling pointer.
QPointer<TSerialIdInfoForm> gInfoForm;

constexpr int kBlockHeight = 494;

QString DisplayText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

}  // namespace

TSerialIdInfoForm::TSerialIdInfoForm(QWidget* owner) : TCustomBackForm(owner)
{
    LBTitle = new QLabel(QStringLiteral("お知らせ"), this);
    LBTitle->setFont(UiFont(24, true));
    LBTitle->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBTitle->adjustSize();
    LBInfo = new QLabel(DisplayText(QStringLiteral("iPadの選択方法が、『ペアリングキー』ではなく\r\n"
                                                   "アプリの識別番号『シリアルID』に変わりました。\r\n"
                                                   "『シリアルID』は、アプリの設定から確認できます。")),
                        this);
    LBInfo->setFont(UiFont(18));
    LBInfo->setAlignment(Qt::AlignCenter);
    LBInfo->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBInfo->adjustSize();
    Image1 = new QWidget(this);
    Image1->resize(LoadPngResource(QStringLiteral("SERIALID_PICTURE")).size());
    Image1->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Only holds the picture's place: the form paints it (a window's style sheet
    // would fill a plain widget).
    Image1->setStyleSheet(QStringLiteral("background: transparent;"));
    PBYes = new TImageButton(QStringLiteral("BTN_YES_N"), this);
    PBYes->SetPressedImageName(QStringLiteral("BTN_YES_D"));
    PBYes->resize(LoadPngResource(QStringLiteral("BTN_YES_N")).width(), LoadPngResource(QStringLiteral("BTN_YES_D")).height());
    connect(PBYes, &TImageButton::clicked, this, &TSerialIdInfoForm::Answer);
}

TSerialIdInfoForm::~TSerialIdInfoForm() = default;

void TSerialIdInfoForm::LayoutPanel()
{
    // Each PlaceCentredAt reads the geometry of the widget placed before it, so the order from top
    // to bottom matters. QRect::bottom() is the last row inside the widget, hence the + 1: a title
    // at y 100 with height 30 has bottom 129, and the text goes to 130 + 16 = 146.
    const int cx = width() / 2;
    const int blockTop = (height() - kBlockHeight) / 2;
    PlaceCentredAt(LBTitle, cx, blockTop + 32);
    PlaceCentredAt(LBInfo, cx, LBTitle->geometry().bottom() + 1 + 16);
    PlaceCentredAt(Image1, cx, LBInfo->geometry().bottom() + 1 + 40);
    PlaceCentredAt(PBYes, cx, Image1->geometry().bottom() + 1 + 40);
}

void TSerialIdInfoForm::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    DrawPngResourceCentered(painter, rect(), QStringLiteral("SERIALID_BACK"));
    painter.drawImage(Image1->pos(), LoadPngResource(QStringLiteral("SERIALID_PICTURE")));
}

void TSerialIdInfoForm::Answer()
{
    // The event is copied out and run after Release has cleared gInfoForm, so it may itself open a
    // new notice.
    const std::function<void()> event = Callback;
    Release();
    if (event)
        event();
}

void TSerialIdInfoForm::Release()
{
    RestoreOwnerCanResize();
    hide();
    if (gInfoForm == this)
        gInfoForm = nullptr;
    // Deletion waits for the event loop because Release can run inside the clicked signal of
    // PBYes, a child of this form.
    deleteLater();
}

void TSerialIdInfoForm::ShowSerialIdInfoForm(QWidget* AOwnerForm, std::function<void()> event)
{
    if (gInfoForm)
        return;
    auto* form = new TSerialIdInfoForm(AOwnerForm);
    gInfoForm = form;
    form->Callback = std::move(event);
    form->SetOwnerForm(AOwnerForm, false);
}

void TSerialIdInfoForm::CloseSerialIdInfoForm()
{
    if (TSerialIdInfoForm* form = gInfoForm)
        form->Release();
}

TSerialIdInfoForm* TSerialIdInfoForm::Current() { return gInfoForm; }
