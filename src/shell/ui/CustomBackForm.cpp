/*
 * Freezes the owner's size, takes a picture of it and shows a child widget that paints that
 * picture as its background. SetOwnerForm does this in a fixed order, and RestoreOwnerCanResize or
 * the form's destruction ends the freeze. The lock count and the saved limits are kept as
 * properties on the owner, so separate overlays over one window share them. Resizes of the owner
 * pass through the event filter to the overlay's geometry and from there to LayoutPanel.
 */
#include "shell/ui/CustomBackForm.h"

#include "shell/FileFunctions.h"
#include "shell/HelpLinks.h"
#include "shell/ui/OverlayImages.h"

#include <QCloseEvent>
#include <QPainter>

namespace {

const char* const kLockCount = "tcResizeLockCount";
const char* const kLockMin = "tcResizeLockMin";
const char* const kLockMax = "tcResizeLockMax";

}  // namespace

// Only the first lock saves the limits, and it does so before setFixedSize overwrites both. A
// second lock that saved them too would record the frozen size as the window's own limits.
TOwnerResizeLock::TOwnerResizeLock(QWidget* owner) : FOwner(owner)
{
    if (!owner)
        return;
    const int count = owner->property(kLockCount).toInt();
    if (count == 0) {
        owner->setProperty(kLockMin, owner->minimumSize());
        owner->setProperty(kLockMax, owner->maximumSize());
        owner->setFixedSize(owner->size());
    }
    owner->setProperty(kLockCount, count + 1);
}

// With two locks the first to end takes the count from 2 to 1 and the window stays fixed; the next
// reaches 0 and restores the limits. An owner that is already destroyed needs nothing.
TOwnerResizeLock::~TOwnerResizeLock()
{
    if (!FOwner)
        return;
    const int count = FOwner->property(kLockCount).toInt() - 1;
    FOwner->setProperty(kLockCount, count);
    if (count <= 0) {
        FOwner->setMinimumSize(FOwner->property(kLockMin).toSize());
        FOwner->setMaximumSize(FOwner->property(kLockMax).toSize());
    }
}

// A window that was never locked lacks the property, which reads as 0.
bool TOwnerResizeLock::IsLocked(const QWidget* owner) { return owner && owner->property(kLockCount).toInt() > 0; }

QImage SnapshotOwner(QWidget* owner)
{
    // Overlays already shown over the owner are part of what the user sees and stay
    // in the picture; the one being attached is still hidden.
    QImage image = owner->grab().toImage();
    // On a scaled display grab returns device pixels: 800 x 600 at a ratio of 1.5 comes as 1200 x
    // 900. Dropping the ratio and scaling back gives one picture pixel per widget unit.
    image.setDevicePixelRatio(1);
    if (image.size() != owner->size())
        image = image.scaled(owner->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_RGB32);
}

TCustomBackForm::TCustomBackForm(QWidget* owner) : QWidget(owner), FOwner(owner)
{
    // Qt then does not erase the background before painting, so descendants call the base
    // paintEvent before drawing their own parts.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    hide();
}

TCustomBackForm::~TCustomBackForm() = default;

// AForm must not be null. The filter moves from the old owner to the new one, so that only the
// current owner's resizes are followed.
void TCustomBackForm::SetOwnerForm(QWidget* AForm, bool Shadow)
{
    if (FOwner)
        FOwner->removeEventFilter(this);
    FOwner = AForm;
    // The new lock is made before the old one is released. Attaching again to the same owner takes
    // the count from 1 to 2 and back to 1, so its size is never freed in between.
    FResizeLock = std::make_unique<TOwnerResizeLock>(AForm);
    if (parentWidget() != AForm)
        setParent(AForm);
    FShadowImage = Shadow;
    // Hidden before the picture is taken, or the overlay would appear in its own background.
    hide();
    const QImage picture = SnapshotOwner(AForm);
    FBackBmp = Shadow ? DarkenSnapshot(picture) : BlurSnapshot(picture);
    AForm->installEventFilter(this);
    setGeometry(AForm->rect());
    show();
    raise();
    // Called directly because no resize event comes when the geometry is the same as before.
    LayoutPanel();
}

// Destroys the lock; calling it again does nothing.
void TCustomBackForm::RestoreOwnerCanResize() { FResizeLock.reset(); }

void TCustomBackForm::OpenContactPage() { ShellExecuteOpen(ContactPageUrl()); }
void TCustomBackForm::OpenFaqPage() { ShellExecuteOpen(FaqPageUrl()); }
void TCustomBackForm::OpenUsbFaqPage() { ShellExecuteOpen(UsbFaqPageUrl()); }
void TCustomBackForm::OpenPdfViewerPage() { ShellExecuteOpen(PdfViewerPageUrl()); }

void TCustomBackForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (FBackBmp.isNull())
        painter.fillRect(rect(), QColor(40, 41, 42));
    else
        painter.drawImage(QPoint(0, 0), FBackBmp);
}

// Covers a close through QWidget::close. Merely hiding the form sends no close event, so code that
// hides it has to release the lock itself.
void TCustomBackForm::closeEvent(QCloseEvent* event)
{
    RestoreOwnerCanResize();
    QWidget::closeEvent(event);
}

bool TCustomBackForm::eventFilter(QObject* watched, QEvent* event)
{
    // The overlay follows its owner's client area (a window manager may still move
    // or maximise a locked window).
    if (watched == FOwner && event->type() == QEvent::Resize && isVisible())
        setGeometry(FOwner->rect());
    // The event is passed on, not consumed, so the owner still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

void TCustomBackForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutPanel();
}
