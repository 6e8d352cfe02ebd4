/*
 * Takes a folder from the folder dialog or a drop, lists its image files and reports them through
 * a callback at most once. Both ways in meet in TakeFolders, which either shows a message and
 * leaves the overlay open or goes on to Finish. Closing ends in Finish too, and its FFinished flag
 * lets the first ending win. gAddMamezu points to the shown overlay: ShowDialog sets it, and
 * Finish clears it before the callback runs, so a callback can open the next overlay.
 */
#include "blackboard/ui/AddMamezuAnyForm.h"

#include "blackboard/KokubanGridData.h"
#include "shell/AppFolders.h"
#include "shell/DrawPngUtils.h"
#include "shell/Fonts.h"
#include "shell/ui/ConfilmDialogForm.h"
#include "shell/ui/DialogScope.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QUrl>
#include <functional>

namespace {

// Guarded, so it also turns null when the form is destroyed without passing through Finish.
QPointer<TAddMamezuAnyForm> gAddMamezu;

// The folder chosen last in this run.
QString& MamezuFolder()
{
    static QString folder;
    return folder;
}

TAddMamezuAnyForm::TFolderChooser& FolderChooser()
{
    // An empty function here stands for the standard folder dialog; SelectFolder tests for it at
    // each use.
    static TAddMamezuAnyForm::TFolderChooser chooser;
    return chooser;
}

// A paint box drawn by the dialog's routines, pressed while the mouse button is down.
class TPaintButton : public QWidget {
public:
    using TDraw = std::function<void(QPainter&, const QRect&, bool pressed)>;
    TPaintButton(TDraw draw, std::function<void()> click, QWidget* parent)
        : QWidget(parent), FDraw(std::move(draw)), FClick(std::move(click))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        FDraw(painter, rect(), FDown);
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton)
            return;
        FDown = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton || !FDown)
            return;
        FDown = false;
        update();
        // Dragging off the button before letting go cancels the click. FClick runs last because it
        // may end the overlay; the pressed state is already reset by then.
        if (rect().contains(event->position().toPoint()))
            FClick();
    }

private:
    TDraw FDraw;
    std::function<void()> FClick;
    bool FDown = false;
};

}  // namespace

TAddMamezuAnyForm::TAddMamezuAnyForm(QWidget* owner) : TCustomBackForm(owner)
{
    setAcceptDrops(true);
    PBSelectFolder = new TPaintButton(
        [](QPainter& painter, const QRect& rect, bool pressed) {
            DrawSelectFolderBack(painter, rect);
            // The icon takes x 12 to 51 of the 270 pixels and the text starts at 56. While
            // pressed, the text moves one pixel right and down.
            const QRect icon(rect.left() + 12, rect.top(), 40, rect.height());
            DrawSelectFolderButton(painter, icon, pressed);
            painter.setPen(QColor(40, 41, 42));
            painter.setFont(UiFont(16));
            painter.drawText(rect.adjusted(56, 0, 0, 0).translated(pressed ? 1 : 0, pressed ? 1 : 0),
                             Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("フォルダを選択"));
        },
        [this] { SelectFolder(); }, this);
    PBSelectFolder->resize(270, 50);
    PBClose = new TPaintButton([](QPainter& painter, const QRect& rect,
                                  bool pressed) { DrawCloseXButton(painter, rect, pressed); },
                               [this] { CloseClick(); }, this);
    PBClose->resize(30, 30);
    LBCaption = new QLabel(QStringLiteral("豆図のフォルダを選択するか、ここにドロップしてください。"), this);
    LBCaption->setFont(UiFont(21));
    LBCaption->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    LBCaption->adjustSize();
}

TAddMamezuAnyForm::~TAddMamezuAnyForm()
{
    // By now the pointer may belong to a newer overlay opened from this one's callback; the
    // comparison leaves that one registered.
    if (gAddMamezu == this)
        gAddMamezu = nullptr;
}

void TAddMamezuAnyForm::SetFolderChooser(TFolderChooser chooser) { FolderChooser() = std::move(chooser); }

void TAddMamezuAnyForm::ShowDialog(QWidget* AOwnerForm, TAddMamezuAnyCallback ACallback)
{
    if (gAddMamezu)
        return;
    auto* form = new TAddMamezuAnyForm(AOwnerForm);
    // Pointer and callback are set before the owner is attached, so whatever that call sets off
    // finds both in place.
    gAddMamezu = form;
    form->FCallback = std::move(ACallback);
    form->SetOwnerForm(AOwnerForm, false);
}

void TAddMamezuAnyForm::CloseDialog()
{
    if (TAddMamezuAnyForm* form = gAddMamezu) {
        // With the callback emptied first, Finish does its whole clean-up but has nobody to report
        // to.
        form->FCallback = nullptr;
        form->Finish(false, {});
    }
}

TAddMamezuAnyForm* TAddMamezuAnyForm::Current() { return gAddMamezu; }

void TAddMamezuAnyForm::CloseClick() { Finish(false, {}); }

void TAddMamezuAnyForm::SelectFolder()
{
    const QString start = ExistingFolderOrHome(MamezuFolder().isEmpty() ? GetMyPicturesPath() : MamezuFolder());
    const QString caption = QStringLiteral("豆図のフォルダを選択してください。");
    // The folder dialog runs its own event loop, in which this overlay can be closed. The guard
    // covers a destroyed form, FFinished one that is closed but still waiting for its release.
    QPointer<TAddMamezuAnyForm> alive(this);
    QString folder;
    {
        // The dialog is this overlay's child: the overlay stays until it returns, even
        // when it is closed meanwhile.
        TDialogScope scope(this);
        const TFolderChooser& chooser = FolderChooser();
        folder = chooser ? chooser(this, caption, start) : QFileDialog::getExistingDirectory(this, caption, start);
    }
    if (!alive || FFinished || folder.isEmpty())
        return;
    // Remembered before the files are listed, so a folder without images is still where the next
    // dialog starts.
    MamezuFolder() = folder;
    TakeFolders({folder});
}

void TAddMamezuAnyForm::TakeFolders(const QStringList& paths)
{
    if (FFinished)
        return;
    const QStringList files = ListMamezuFolderFiles(paths);
    // Nothing found does not end the overlay: the user can choose or drop again. A drop without
    // any folder arrives here with an empty list.
    if (files.isEmpty()) {
        ShowConfirmDialog(this, QStringLiteral("豆図のファイルが見つかりません。"), true, 0, {});
        return;
    }
    Finish(true, files);
}

void TAddMamezuAnyForm::Finish(bool ok, const QStringList& files)
{
    if (FFinished)
        return;
    FFinished = true;
    hide();
    RestoreOwnerCanResize();
    if (gAddMamezu == this)
        gAddMamezu = nullptr;
    // FCallback is still read after this call, so the release must stay deferred and never delete
    // the form at once.
    ReleaseWhenDialogsReturn(this);
    if (FCallback)
        FCallback(ok, files);
}

void TAddMamezuAnyForm::LayoutPanel()
{
    // In a 1000 x 700 window the centre is (500, 350): the button goes to (365, 450), the
    // caption's top to 390 and the close button to (960, 10).
    const int cx = width() / 2;
    const int cy = height() / 2;
    PBSelectFolder->move(cx - PBSelectFolder->width() / 2, cy + 100);
    PBClose->move(width() - PBClose->width() - 10, 10);
    LBCaption->move(cx - LBCaption->width() / 2, cy + 40);
}

QRect TAddMamezuAnyForm::PanelRect() const
{
    // Derived from the two widgets' current places, so it follows LayoutPanel without being
    // stored.
    return LBCaption->geometry().united(PBSelectFolder->geometry()).adjusted(-40, -28, 40, 28);
}

void TAddMamezuAnyForm::paintEvent(QPaintEvent* event)
{
    TCustomBackForm::paintEvent(event);
    // The page behind is mostly white (the grid): the white instruction and the folder
    // button stand on a dark panel of the window's colour, as the other overlays' texts do.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 41, 42, 235));
    painter.drawRoundedRect(PanelRect(), 10, 10);
}

void TAddMamezuAnyForm::dragEnterEvent(QDragEnterEvent* event)
{
    // Any drag with URLs is welcomed here; whether they are local folders is checked only at the
    // drop.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TAddMamezuAnyForm::dropEvent(QDropEvent* event)
{
    QStringList folders;
    // Web addresses and plain files drop out here, so TakeFolders gets existing local folders
    // only.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir())
            folders << url.toLocalFile();
    }
    event->acceptProposedAction();
    // Taken once the drop has unwound: the dialog may release itself.
    QPointer<TAddMamezuAnyForm> self(this);
    QMetaObject::invokeMethod(this, [self, folders] {
        if (self)
            self->TakeFolders(folders);
    }, Qt::QueuedConnection);
}
