/*
 * Shows the support texts and links on a panel centred in the overlay and keeps the one open
 * instance in gSupport. ShowSupportInfo creates it; CloseByButton and CloseSupportInfo both hide
 * it, give the owner its resizing back and delete it later, but the close handler runs for the
 * button alone. PanelRect is the common origin of the painted panel and the controls laid over it.
 */
#include "shell/ui/SuppotInfoForm2.h"

#include "shell/ArtResources.h"
#include "shell/Fonts.h"
#include "shell/HelpLinks.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QPainter>

namespace {
QPointer<TSuppotInfoForm2> gSupport;
// The panel behind the support texts.
const QString kPanel = QStringLiteral("LIMITOVER_BACK");
}  // namespace

TSuppotInfoForm2::TSuppotInfoForm2(QWidget* owner) : TCustomBackForm(owner)
{
    LBTitle = new QLabel(QStringLiteral("お問い合わせ"), this);
    LBTitle->setFont(UiFont(24, true));
    LBTitle->setStyleSheet(QStringLiteral("color: white;"));
    // No layout manages these labels, so each takes its size from its text here.
    LBTitle->adjustSize();
    LBUrl = new TLinkLabel(ContactPageUrl(), QColor(51, 153, 204), UiFont(21), this);
    connect(LBUrl, &TLinkLabel::clicked, this, &TCustomBackForm::OpenContactPage);
    LBFaq = new QLabel(QStringLiteral("よくある質問は"), this);
    LBFaq->setFont(UiFont(21));
    LBFaq->setStyleSheet(QStringLiteral("color: white;"));
    LBFaq->adjustSize();
    LBLink = new TLinkLabel(QStringLiteral("こちら"), QColor(51, 153, 204), UiFont(21), this);
    connect(LBLink, &TLinkLabel::clicked, this, &TCustomBackForm::OpenFaqPage);
    BtnClose = new TImageButton(QStringLiteral("BTN_CLOSE"), this);
    BtnClose->resize(LoadPngResource(QStringLiteral("BTN_CLOSE")).size());
    connect(BtnClose, &TImageButton::clicked, this, &TSuppotInfoForm2::CloseByButton);
}

QRect TSuppotInfoForm2::PanelRect() const
{
    QRect panel(QPoint(0, 0), LoadPngResource(kPanel).size());
    // A 600 px panel in a window 1000 px wide starts at x = 200; in a window narrower than the
    // panel x turns negative and both sides are cut.
    panel.moveTopLeft(QPoint((width() - panel.width()) / 2, (height() - panel.height()) / 2));
    return panel;
}

void TSuppotInfoForm2::LayoutPanel()
{
    const QRect panel = PanelRect();
    const int cx = width() / 2;
    // The heights count from the panel's top. With a window 700 px high and a panel of 400 the top
    // is 150, so the rows are placed at 210, 276, 339 and 402.
    PlaceCentredAt(LBTitle, cx, panel.top() + 60);
    PlaceCentredAt(LBUrl, cx, panel.top() + 126);
    PlaceSideBySide(LBFaq, LBLink, cx, panel.top() + 189, 8);
    PlaceCentredAt(BtnClose, cx, panel.top() + 252);
}

void TSuppotInfoForm2::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    QPainter painter(this);
    painter.drawImage(PanelRect().topLeft(), LoadPngResource(kPanel));
}

void TSuppotInfoForm2::CloseByButton()
{
    RestoreOwnerCanResize();
    hide();
    // Cleared before the handler runs, so that the handler can open a new support overlay.
    if (gSupport == this)
        gSupport = nullptr;
    // The button's click signal is still being delivered from a child of this form, so the
    // deletion has to wait for the event loop.
    deleteLater();
    if (FCloseHandler) {
        // The local copy keeps the callable alive should the call replace FCloseHandler or destroy
        // the form.
        const auto handler = FCloseHandler;
        handler(this);
    }
}

void TSuppotInfoForm2::ShowSupportInfo(QWidget* AOwnerForm, std::function<void(QObject*)> closeHandler)
{
    // While one is open a further call is dropped together with its handler.
    if (gSupport)
        return;
    auto* form = new TSuppotInfoForm2(AOwnerForm);
    gSupport = form;
    form->SetOwnerForm(AOwnerForm, false);
    form->FCloseHandler = std::move(closeHandler);
}

void TSuppotInfoForm2::CloseSupportInfo()
{
    TSuppotInfoForm2* form = gSupport;
    if (!form)
        return;
    gSupport = nullptr;
    form->hide();
    form->RestoreOwnerCanResize();
    form->deleteLater();
}

TSuppotInfoForm2* TSuppotInfoForm2::Current() { return gSupport; }
