/*
 * Implements the skinned wizard window and its image buttons, and steers failures to the newest
 * open window. A press on Back or Next becomes clicked(), which ClickBack and ClickNext handle
 * under the action flag and inside Guarded. An exception thrown there goes through RouteException
 * to the newest form's DoApplicationException, which picks a message and, for several kinds,
 * closes the window from the message's callback. The constructor adds the form to a shared list
 * and the destructor removes it; the first form installs the application's exception handler and
 * the last one takes it away. Flags and list are unlocked, so the code belongs on the GUI thread.
 */
#include "shell/ui/BaseForm.h"

#include "shell/ui/SkinStyle.h"

#include "shell/ArtResources.h"
#include "shell/BootUtils.h"
#include "shell/FileFunctions.h"
#include "shell/Fonts.h"
#include "shell/Log.h"
#include "shell/PellaroRestarter.h"
#include "shell/ui/Application.h"
#include "shell/ui/CustomBackForm.h"
#include "shell/ui/ProgressForm2.h"
#include "shell/ui/SuppotInfoForm2.h"

#include <QCloseEvent>
#include <QDate>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Windows in the order of their creation; the newest handles what reaches the event loop.
QList<QPointer<TBaseForm>>& Forms()
{
    // Weak pointers turn null by themselves when a form dies, so readers skip null entries and the
    // destructor prunes them.
    static QList<QPointer<TBaseForm>> forms;
    return forms;
}

QImage SkinImage(const QString& name) { return LoadPngResourceOrNull(name, QStringLiteral("TBaseForm.LoadSkin")); }

QLabel* MakeLabel(QWidget* parent, int pixelSize, const QColor& color, Qt::Alignment alignment)
{
    auto* label = new QLabel(parent);
    label->setFont(UiFont(pixelSize));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, color);
    label->setPalette(pal);
    label->setAlignment(alignment);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

QString CopyrightText(int year)
{
    return QStringLiteral("Copyright © %1 Merdane Co., Ltd. All Rights Reserved.").arg(year);
}

// ---------------------------------------------------------------------------------

TSkinButton::TSkinButton(const QImage& image, const QImage& disabledImage, QWidget* parent)
    : QWidget(parent), FImage(image), FDisabledImage(disabledImage)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    resize(image.isNull() ? QSize(1, 1) : image.size());
}

void TSkinButton::SetImages(const QImage& image, const QImage& disabledImage)
{
    FImage = image;
    FDisabledImage = disabledImage;
    resize(image.isNull() ? QSize(1, 1) : image.size());
    update();
}

void TSkinButton::SetDown(bool value)
{
    if (FDown == value)
        return;
    FDown = value;
    update();
}

void TSkinButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Disabled comes first: the down state is ignored then, and without a disabled image the
    // button leaves its area to the parent's background.
    if (!isEnabled()) {
        if (!FDisabledImage.isNull())
            painter.drawImage(0, 0, FDisabledImage);
        return;
    }
    painter.drawImage(FDown ? QPoint(1, 1) : QPoint(0, 0), FImage);
}

void TSkinButton::enterEvent(QEnterEvent*)
{
    FHover = true;
    update();
}

void TSkinButton::leaveEvent(QEvent*)
{
    FHover = false;
    update();
}

void TSkinButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        SetDown(true);
}

void TSkinButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !FDown)
        return;
    // The button is up again before clicked() goes out, so slots see it released; nothing touches
    // the button after the signal. A release outside the rectangle lifts the button without a
    // click.
    SetDown(false);
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void TSkinButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // A button disabled while held gets no release event, so the press is dropped here;
        // otherwise it would look pressed when enabled again.
        FDown = false;
        update();
    }
    QWidget::changeEvent(event);
}

// ---------------------------------------------------------------------------------

TBaseForm::TBaseForm(QWidget* parent) : QWidget(parent, parent ? Qt::Widget : Qt::Window)
{
    // Tested before the append below: only an empty list means that no form has set the handler
    // yet.
    if (Forms().isEmpty())
        TApplication::SetExceptionHandler(&TBaseForm::RouteException);
    Forms().append(this);

    setWindowTitle(GetAppTitle());
    setMinimumSize(1024, 700);
    // A hidden widget gets its resize event only when it is shown, so LayoutButtons does not run
    // from here before the buttons exist.
    resize(1024, 700);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(40, 41, 42));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFont(UiFont(23));
    setStyleSheet(SkinStyleSheet());

    LabelTitle = MakeLabel(this, 22, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    LabelTitle->move(35, 78);
    LabelPadVersion = MakeLabel(this, 12, Qt::white, Qt::AlignRight | Qt::AlignVCenter);
    LabelCopyright = MakeLabel(this, 11, QColor(128, 128, 128), Qt::AlignCenter);

    FVersion = GetAppFileVersion();
    LabelPadVersion->setText(QStringLiteral("Version ") + FVersion);
    LabelPadVersion->setVisible(!FVersion.isEmpty());
    // Creates the three buttons, so it has to run before the connects and LayoutButtons. Called
    // from the constructor, it is this class's version that runs, not a descendant's override.
    LoadSkin();
    LabelCopyright->setText(CopyrightText(QDate::currentDate().year()));
    connect(PBBack, &TSkinButton::clicked, this, [this] { ClickBack(); });
    connect(PBNext, &TSkinButton::clicked, this, [this] { ClickNext(); });
    // Help skips the action flag, so it works while a Back or Next action is running, but its
    // exceptions are routed the same way.
    connect(PBHelp, &TSkinButton::clicked, this, [this] { Guarded([this] { ShowSupportInfo(); }); });
    LayoutButtons();
}

TBaseForm::~TBaseForm()
{
    // Overlays of this window go first: they refer to it.
    if (TSuppotInfoForm2* support = TSuppotInfoForm2::Current(); support && support->OwnerForm() == this)
        TSuppotInfoForm2::CloseSupportInfo();
    if (TConfilmDialogForm* shared = SharedConfirmDialog(); shared && shared->OwnerForm() == this)
        CloseConfirmDialog();
    FProgressLock.reset();
    FreeSkin();
    Forms().removeAll(this);
    Forms().removeAll(nullptr);
    if (Forms().isEmpty())
        TApplication::SetExceptionHandler({});
}

QRect TBaseForm::ContentRect() const
{
    // At the minimum size of 1024 by 700 this gives x 40, y 130, width 946 and height 474.
    return rect().adjusted(kMarginLeft, kMarginTop, -kMarginRight, -kMarginBottom);
}

void TBaseForm::LoadSkin()
{
    FBackBmp = SkinImage(QStringLiteral("BACK_IMAGE"));
    FBaseBmp = SkinImage(QStringLiteral("BASE_IMAGE"));
    FHelpBmp = SkinImage(QStringLiteral("HELP_IMAGE"));
    FNextNBmp = SkinImage(QStringLiteral("NEXT_N_IMAGE"));
    FNextDBmp = SkinImage(QStringLiteral("NEXT_D_IMAGE"));
    FSepaL = SkinImage(QStringLiteral("SEPALEFT"));
    FSepaR = SkinImage(QStringLiteral("SEPARIGHT"));
    FTitleBmp = SkinImage(QStringLiteral("TITLE_IMAGE"));
    // The buttons are made once. A later call reloads the images held here, while the buttons keep
    // the ones they were given.
    if (!PBBack) {
        // Back is not drawn at all while disabled; Next draws its disabled image.
        PBBack = new TSkinButton(FBackBmp, QImage(), this);
        PBNext = new TSkinButton(FNextNBmp, FNextDBmp, this);
        PBHelp = new TSkinButton(FHelpBmp, FHelpBmp, this);
    }
}

void TBaseForm::FreeSkin()
{
    FBackBmp = FBaseBmp = FHelpBmp = FNextNBmp = FNextDBmp = QImage();
    FSepaL = FSepaR = FTitleBmp = QImage();
}

void TBaseForm::LayoutTitle()
{
    // Reads the Help button's position, so Help must be placed first. With Help at x 900 the title
    // gets 900 - 35 - 16 = 849 pixels; the maximum with 0 prevents a negative width.
    const int right = PBHelp->x();
    LabelTitle->setGeometry(35, 78, std::max(0, right - 35 - 16), 36);
    // End ellipsis: the text is elided to the label's width.
    const QString full = LabelTitle->property("fullText").toString();
    LabelTitle->setText(LabelTitle->fontMetrics().elidedText(full, Qt::ElideRight, LabelTitle->width()));
}

void TBaseForm::LayoutButtons()
{
    const int cw = width();
    const int ch = height();
    // Centres a widget vertically in the bottom band of 90 pixels: with a window height of 700 and
    // a button 50 high, y is 610 + 20 = 630.
    const auto band = [ch](const QWidget* w) { return ch - 90 + (90 - w->height()) / 2; };
    PBBack->move(35, band(PBBack));
    PBNext->move(cw - PBNext->width() - 35, band(PBNext));
    PBHelp->move(cw - PBHelp->width() - 35, 78);
    LabelPadVersion->setGeometry(cw - 35 - 300, 32, 300, 20);
    LabelCopyright->setGeometry(0, ch - 50, cw, 18);
    LayoutTitle();
    update();
}

QString TBaseForm::Title() const { return LabelTitle->property("fullText").toString(); }

void TBaseForm::SetTitle(const QString& text)
{
    // The full text lives in a property, since the label itself holds the shortened one; a resize
    // can then elide afresh, and Title() returns the text uncut.
    LabelTitle->setProperty("fullText", text);
    QPalette pal = LabelTitle->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    LabelTitle->setPalette(pal);
    LayoutTitle();
}

QColor TBaseForm::TitleColor() const { return LabelTitle->palette().color(QPalette::WindowText); }

bool TBaseForm::BtnBackEnabled() const { return PBBack->isEnabled(); }
void TBaseForm::SetBtnBackEnabled(bool value) { PBBack->setEnabled(value); }
bool TBaseForm::BtnNextEnabled() const { return PBNext->isEnabled(); }
void TBaseForm::SetBtnNextEnabled(bool value) { PBNext->setEnabled(value); }
bool TBaseForm::BtnBackDown() const { return PBBack->IsDown(); }
void TBaseForm::SetBtnBackDown(bool value) { PBBack->SetDown(value); }
bool TBaseForm::BtnNextDown() const { return PBNext->IsDown(); }
void TBaseForm::SetBtnNextDown(bool value) { PBNext->SetDown(value); }

void TBaseForm::SetNeedSepalate(bool value)
{
    FNeedSepa = value;
    update();
}

bool TBaseForm::TryBeginAction()
{
    if (FActionTaken)
        return false;
    FActionTaken = true;
    return true;
}

void TBaseForm::EndAction() { FActionTaken = false; }

bool TBaseForm::TryBeginJob()
{
    if (FJobTaken)
        return false;
    FJobTaken = true;
    return true;
}

void TBaseForm::EndJob() { FJobTaken = false; }

void TBaseForm::ClickBack()
{
    if (!TryBeginAction())
        return;
    // Guarded catches what DoBack throws, so EndAction is still reached and the buttons do not
    // stay blocked.
    Guarded([this] { DoBack(); });
    EndAction();
}

void TBaseForm::ClickNext()
{
    if (!TryBeginAction())
        return;
    Guarded([this] { DoNext(); });
    EndAction();
}

void TBaseForm::ShowSupportInfo() { TSuppotInfoForm2::ShowSupportInfo(this, {}); }

// ---------------------------------------------------------------------------------
// Progress

void TBaseForm::ShowProgressWith(const QString& ATitle, int dummyStep)
{
    TSuppotInfoForm2::CloseSupportInfo();
    if (FProgress)
        return;
    auto* progress = new TProgressForm2(this);
    FProgress = progress;
    // Taken on the top-level window, and only when this window accepts resizing. The lock object
    // lives until HideProgress or the destructor resets it.
    if (FAccesptResize)
        FProgressLock = std::make_unique<TOwnerResizeLock>(window());
    progress->SetOwnerForm(this);
    progress->SetTitle(ATitle);
    if (dummyStep > 0)
        progress->StartDummy(dummyStep);
}

TProgressForm2* TBaseForm::Progress() const { return FProgress.data(); }

void TBaseForm::ShowProgress(const QString& ATitle) { ShowProgressWith(ATitle, 0); }

void TBaseForm::ShowDummyProgress(const QString& ATitle, int ADummyStep) { ShowProgressWith(ATitle, ADummyStep); }

void TBaseForm::SetProgress(int AValue)
{
    if (FProgress)
        FProgress->SetProgress(AValue);
}

void TBaseForm::SetProgressWithTitle(int AValue, const QString& ATitle)
{
    if (!FProgress)
        return;
    FProgress->SetTitle(ATitle);
    FProgress->SetProgress(AValue);
}

void TBaseForm::HideProgress()
{
    // The member is cleared first, so a new overlay can be shown while this one still waits for
    // its deletion.
    TProgressForm2* progress = FProgress;
    FProgress = nullptr;
    // Before the null test, so the lock is released even if the overlay was already destroyed
    // elsewhere.
    FProgressLock.reset();
    if (!progress)
        return;
    progress->StopDummy();
    progress->hide();
    // Deferred, because the call may come from within one of the overlay's own events.
    progress->deleteLater();
}

// ---------------------------------------------------------------------------------
// Messages

void TBaseForm::ShowMessageThen(const QString& text, std::function<void()> after)
{
    // The window can be gone when the dialog answers. The callers' lambdas capture a raw this, so
    // self has to be checked before one of them runs.
    QPointer<TBaseForm> self(this);
    ShowConfirmDialog(this, text, true, 0, [self, after = std::move(after)](TConfilmDialogForm*, bool) {
        if (self && after)
            after();
    });
}

bool TBaseForm::AskCanClose(void (TBaseForm::*hook)(bool&))
{
    // The base hooks leave the value alone, so closing is allowed unless an override sets it to
    // false. The call through the member pointer is virtual and reaches that override.
    bool canClose = true;
    (this->*hook)(canClose);
    return canClose;
}

void TBaseForm::ShowBoxTimeoutError(const QString& name)
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::BoxTimeout, name), [this] { CloseWindow(); });
}

void TBaseForm::ShowLockBusyError(const QString& name)
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::LockBusy, name), [this] { CloseWindow(); });
}

void TBaseForm::ShowDiskSpaceError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::DiskSpace), [this] { CloseWindow(); });
}

void TBaseForm::ShowProcessExistsError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::ProcessExists), [this] {
        if (AskCanClose(&TBaseForm::CanCloseOnProcessExists))
            CloseWindow();
    });
}

void TBaseForm::ShowCloudUpdatedError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::CloudUpdated), [this] {
        if (AskCanClose(&TBaseForm::CanCloseOnCloudUpdated))
            RestartPellaroThenClose();
    });
}

void TBaseForm::ShowCloudBusyError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::CloudBusy), [this] {
        if (AskCanClose(&TBaseForm::CanCloseOnCloudBusy))
            CloseWindow();
    });
}

void TBaseForm::ShowRenkeiVersionError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::RenkeiVersion), [this] {
        if (AskCanClose(&TBaseForm::CanCloseOnRenkeiVersion)) {
            // Set before closing, so a receiver of closed() can read NeedUpdateConnect; a refusal
            // by the hook leaves it unchanged.
            FNeedUpdateConnect = true;
            CloseWindow();
        }
    });
}

void TBaseForm::ShowCommandError()
{
    ShowMessageThen(BaseFormErrorText(TBaseFormError::Command), [this] { CloseWindow(); });
}

void TBaseForm::ShowUnexpectedError(std::exception_ptr error)
{
    const TMappedError mapped = MapBaseFormException(error);
    // The log gets the window's real class name and the exception itself; the message is built
    // from the mapped class name alone. The empty follow-up leaves the window open.
    WriteLogException(QString::fromLatin1(metaObject()->className()), error);
    ShowMessageThen(BaseFormErrorText(TBaseFormError::Unexpected, mapped.ClassName), {});
}

void TBaseForm::RestartPellaroThenClose()
{
    // Both the progress callback and the code after Run check this pointer, as the window may be
    // destroyed during the run.
    QPointer<TBaseForm> self(this);
    ShowProgress(QStringLiteral("Pellaroを起動しています。"));
    // A false result or an exception is only logged; the window, if it still exists, closes in
    // either case.
    try {
        if (!TPellaroRestarter::Run(PellaroProcessHooks(), [self](int v) {
                if (self)
                    self->SetProgress(v);
            }))
            WriteLog(QStringLiteral("TBaseForm"), QStringLiteral("Pellaro did not end: it is not started again."));
    } catch (...) {
        WriteLogFailed(QStringLiteral("TBaseForm.RestartPellaro"), std::current_exception());
    }
    if (!self)
        return;
    HideProgress();
    CloseWindow();
}

void TBaseForm::DoApplicationException(std::exception_ptr error)
{
    const TMappedError mapped = MapBaseFormException(error);
    switch (mapped.Kind) {
    case TBaseFormError::LockBusy: ShowLockBusyError(); break;
    case TBaseFormError::BoxTimeout: ShowBoxTimeoutError(); break;
    case TBaseFormError::ProcessExists: ShowProcessExistsError(); break;
    case TBaseFormError::CloudUpdated: ShowCloudUpdatedError(); break;
    case TBaseFormError::CloudBusy: ShowCloudBusyError(); break;
    case TBaseFormError::RenkeiVersion: ShowRenkeiVersionError(); break;
    case TBaseFormError::Command: ShowCommandError(); break;
    default: ShowUnexpectedError(error); break;
    }
}

TBaseForm* TBaseForm::Newest()
{
    auto& forms = Forms();
    for (qsizetype i = forms.size() - 1; i >= 0; --i)
        if (forms[i])
            return forms[i];
    return nullptr;
}

void TBaseForm::RouteException(std::exception_ptr error)
{
    if (TBaseForm* form = Newest())
        form->DoApplicationException(error);
    else
        TApplication::LogException(QStringLiteral("TApplication.notify"), error);
}

void TBaseForm::Guarded(const std::function<void()>& fn)
{
    try {
        fn();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        // The mapping runs message code that can itself throw; that second exception is logged
        // here rather than sent through the mapping again, which could loop.
        try {
            RouteException(error);
        } catch (...) {
            TApplication::LogException(QStringLiteral("TBaseForm.Guarded"), std::current_exception());
        }
    }
}

// ---------------------------------------------------------------------------------
// Start-up command while open

void TBaseForm::CommandReceived()
{
    if (!IsCommandPending())
        return;
    // Taking the job flag both tests for a running job and stops a new one from starting while the
    // window closes. The pending command is not cleared on this path.
    if (TryBeginJob()) {
        // The job semaphore stays taken: the window goes away.
        CloseWindow();
        return;
    }
    ShowCmdReceivedDialog(QStringLiteral("TovelinConnectがデータ転送中のため\r\n%1ができません。\r\n"
                                         "転送が終わってから、再度お試しください。")
                              .arg(GetCommandDisplayName()),
                          true, {});
    // Comes after the dialog, whose text is built with GetCommandDisplayName; cleared earlier, the
    // command might no longer have a name to show.
    TBootUtils::ClearCommand();
}

void TBaseForm::ShowCmdReceivedDialog(const QString& text, bool oneButton, TConfirmDialogCallback callback)
{
    if (FCmdReceivedForm)
        return;
    auto* dialog = new TConfilmDialogForm(this);
    FCmdReceivedForm = dialog;
    dialog->SetOneButton(oneButton);
    dialog->SetTitle(text);
    dialog->Callback = std::move(callback);
    QPointer<TBaseForm> self(this);
    dialog->CloseProc = [self, dialog] {
        if (self && self->FCmdReceivedForm == dialog)
            self->FCmdReceivedForm = nullptr;
        dialog->deleteLater();
    };
    dialog->SetOwnerForm(this, false);
}

void TBaseForm::BringCmdReceivedFormToFront()
{
    if (FCmdReceivedForm)
        FCmdReceivedForm->raise();
}

// ---------------------------------------------------------------------------------
// Painting, layout, closing

void TBaseForm::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 41, 42));
    // The left 63, right 65, top 159 and bottom 129 pixels form the frame; the edges stretch along
    // one axis and the centre along both. In a window of 1024 by 700 the left edge covers y 159 up
    // to 571, which is 412 rows.
    if (!FBaseBmp.isNull()) {
        const int bw = FBaseBmp.width();
        const int bh = FBaseBmp.height();
        const int cw = width();
        const int ch = height();
        // Source and destination as left, top, right, bottom.
        const int parts[9][8] = {
            {0, 0, 63, 159, 0, 0, 63, 159},
            {0, 159, 63, bh - 129, 0, 159, 63, ch - 129},
            {0, bh - 129, 63, bh - 1, 0, ch - 129, 63, ch},
            {63, 0, bw - 65, 159, 63, 0, cw - 65, 159},
            {63, bh - 129, bw - 65, bh - 1, 63, ch - 129, cw - 65, ch},
            {bw - 65, 0, bw - 1, 159, cw - 65, 0, cw, 159},
            {bw - 65, 159, bw - 1, bh - 129, cw - 65, 159, cw, ch - 129},
            {bw - 65, bh - 129, bw - 1, bh - 1, cw - 65, ch - 129, cw, ch},
            {63, 159, bw - 64, bh - 128, 63, 159, cw - 64, ch - 128},
        };
        for (const auto& p : parts) {
            const QRect source(QPoint(p[0], p[1]), QPoint(p[2] - 1, p[3] - 1));
            const QRect target(QPoint(p[4], p[5]), QPoint(p[6] - 1, p[7] - 1));
            // A background too small for the slices gives empty rectangles, which are skipped: at
            // an image height of 288 the left edge would run from 159 to 159.
            if (source.isValid() && target.isValid())
                painter.drawImage(target, FBaseBmp, source);
        }
    }
    if (FNeedSepa) {
        painter.drawImage(2, kMarginTop + 55, FSepaL);
        painter.drawImage(width() - FSepaR.width() - 22, kMarginTop + 55, FSepaR);
    }
    // Centred in the top 60 pixels: an image 20 high is drawn at y 20.
    if (!FTitleBmp.isNull())
        painter.drawImage((width() - FTitleBmp.width()) / 2, (60 - FTitleBmp.height()) / 2, FTitleBmp);
}

void TBaseForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayoutButtons();
}

void TBaseForm::CloseQuery()
{
    if (TConfilmDialogForm* shared = SharedConfirmDialog(); shared && shared->OwnerForm() == this)
        CloseConfirmDialog();
    TSuppotInfoForm2::CloseSupportInfo();
}

void TBaseForm::closeEvent(QCloseEvent* event)
{
    // The overlays go before closed() is sent; the signal goes out inside the event, while the
    // window's state can still be read.
    CloseQuery();
    event->accept();
    emit closed();
}
