#pragma once
// The base of every overlay: a borderless child widget that covers its owner window
// with a blurred (or darkened) picture of it and draws its own panel over that. While
// an overlay is attached its owner keeps its size; the lock goes away with the
// overlay at the latest, so the owner can never stay locked.

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <memory>

// Holds a window at its current size for its lifetime. Locks nest: the window's own
// limits come back when the last lock over it ends, in whatever order they end.
class TOwnerResizeLock {
public:
    explicit TOwnerResizeLock(QWidget* owner);
    ~TOwnerResizeLock();
    TOwnerResizeLock(const TOwnerResizeLock&) = delete;
    TOwnerResizeLock& operator=(const TOwnerResizeLock&) = delete;

    static bool IsLocked(const QWidget* owner);

private:
    QPointer<QWidget> FOwner;
};

class TCustomBackForm : public QWidget {
    Q_OBJECT
public:
    // A hidden overlay over owner; SetOwnerForm attaches and shows it.
    explicit TCustomBackForm(QWidget* owner);
    ~TCustomBackForm() override;

    // Locks the owner's size, takes its picture (blurred, or darkened with Shadow),
    // shows the overlay and covers the owner's whole client area.
    void SetOwnerForm(QWidget* AForm, bool Shadow);
    // Gives the owner its resizing back; called when the overlay closes.
    void RestoreOwnerCanResize();

    QWidget* OwnerForm() const { return FOwner; }
    const QImage& BackBmp() const { return FBackBmp; }
    bool ShadowImage() const { return FShadowImage; }

    // The help pages, opened in the user's browser.
    void OpenContactPage();
    void OpenFaqPage();
    void OpenUsbFaqPage();
    void OpenPdfViewerPage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Descendants place their parts here; called whenever the overlay's size changes.
    virtual void LayoutPanel() {}
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> FOwner;
    QImage FBackBmp;
    bool FShadowImage = false;
    std::unique_ptr<TOwnerResizeLock> FResizeLock;
};

// The owner's client area painted into a picture, with its overlays left out.
QImage SnapshotOwner(QWidget* owner);
