/*
 * Builds a panel of labels, a link and a close button, and keeps the single instance in gNoPdf.
 * ShowNoPdfInfo creates it; the close button and CloseNoPdfInfo both take it down by restoring the
 * owner's resizing, hiding the form, clearing the pointer and deleting later.
 */
#include "shell/ui/NoPdfViewerForm.h"

#include "shell/ArtResources.h"
#include "shell/AssocProgram.h"
#include "shell/Fonts.h"
#include "shell/ui/ImageButton.h"

#include <QLabel>
#include <QPainter>

namespace {

QPointer<TNoPdfViewerForm> gNoPdf;

// The panel image drawn at its own size.
class TPanelImage : public QWidget {
public:
    // Takes the image's size as the widget's size, which LayoutPanel uses to centre the panel.
    TPanelImage(const QString& name, QWidget* parent) : QWidget(parent), FImage(LoadPngResource(name)) { resize(FImage.size()); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(QPoint(0, 0), FImage); }

private:
    QImage FImage;
};

QLabel* WhiteLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setFont(UiFont(21));
    label->setStyleSheet(QStringLiteral("color: white;"));
    // Fixes the width to the text, since PlaceCentredAt works from the current width.
    label->adjustSize();
    return label;
}

}  // namespace

TNoPdfViewerForm::TNoPdfViewerForm(QWidget* owner) : TCustomBackForm(owner)
{
    // Created first so that the labels, being later siblings, are stacked above it.
    PBBack = new TPanelImage(QStringLiteral("LIMITOVER_BACK"), this);
    LB2 = WhiteLabel(QStringLiteral("プレビュー(PDF)を閲覧・印刷するためには、"), this);
    LB3 = WhiteLabel(QStringLiteral("Adobe Reader（無料）などのPDFソフトが必要です。"), this);
    LBFaq = WhiteLabel(QStringLiteral("PDF閲覧ソフトのインストールは"), this);
    LBLink = new TLinkLabel(QStringLiteral("こちら"), QColor(102, 204, 255), UiFont(21), this);
    connect(LBLink, &TLinkLabel::clicked, this, &TCustomBackForm::OpenPdfViewerPage);
    PBClose = new TImageButton(QStringLiteral("BTN_CLOSE"), this);
    PBClose->resize(LoadPngResource(QStringLiteral("BTN_CLOSE")).size());
    PBClose->raise();
    connect(PBClose, &TImageButton::clicked, this, [this] {
        RestoreOwnerCanResize();
        hide();
        if (gNoPdf == this)
            gNoPdf = nullptr;
        // The signal's sender is a child of this form, so deletion has to wait for the event loop.
        deleteLater();
    });
}

void TNoPdfViewerForm::LayoutPanel()
{
    PBBack->move((width() - PBBack->width()) / 2, (height() - PBBack->height()) / 2);
    const int top = PBBack->y();
    const int cx = width() / 2;
    // Rows are offsets from the panel's top, so the texts move with the panel when the window size
    // changes.
    PlaceCentredAt(LB2, cx, top + 64);
    PlaceCentredAt(LB3, cx, top + 100);
    PlaceSideBySide(LBFaq, LBLink, cx, top + 160, 8);
    PlaceCentredAt(PBClose, cx, top + 240);
}

// The leading :: picks the free function; without it the method would call itself.
bool TNoPdfViewerForm::CheckPdfViewer() { return ::CheckPdfViewer(); }

void TNoPdfViewerForm::ShowNoPdfInfo(QWidget* AOwnerForm)
{
    if (gNoPdf)
        return;
    auto* form = new TNoPdfViewerForm(AOwnerForm);
    gNoPdf = form;
    form->SetOwnerForm(AOwnerForm, false);
}

void TNoPdfViewerForm::CloseNoPdfInfo()
{
    // Copied first, because gNoPdf is cleared before the form is taken down.
    TNoPdfViewerForm* form = gNoPdf;
    if (!form)
        return;
    gNoPdf = nullptr;
    form->hide();
    form->RestoreOwnerCanResize();
    form->deleteLater();
}

TNoPdfViewerForm* TNoPdfViewerForm::Current() { return gNoPdf; }
