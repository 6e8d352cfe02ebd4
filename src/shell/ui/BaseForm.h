#pragma once
// The common wizard window: the first menu and every wizard derive from it. It draws
// the dark skinned frame (a nine-slice background, the title image, separators), owns
// the Back, Next and Help image buttons, shows the title, the program version and the
// copyright, shows the progress overlay over itself, serialises button actions and
// long jobs with two semaphores, answers a start-up command that arrives while it is
// open, and turns exceptions that reach the event loop into the fixed messages of
// the album product's failures (the newest window handles them).
//
// Descendants place their pages inside the inner margins (ContentRect) and map Next
// and Back to their pages.

#include "shell/AppTypes.h"
#include "shell/BaseFormErrors.h"
#include "shell/ui/ConfilmDialogForm.h"

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class QLabel;
class TProgressForm2;
class TOwnerResizeLock;

// A button drawn from skin images: hover and down states, the down image moved by
// (1, 1), a disabled image or nothing at all while disabled. A release over the
// pressed button clicks it.
class TSkinButton : public QWidget {
    Q_OBJECT
public:
    TSkinButton(const QImage& image, const QImage& disabledImage, QWidget* parent);

    bool IsHover() const { return FHover; }
    bool IsDown() const { return FDown; }
    void SetDown(bool value);
    // Replaces the images (a window that shows another face of a button on one page);
    // the button takes the new image's size.
    void SetImages(const QImage& image, const QImage& disabledImage);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage FImage;
    QImage FDisabledImage;  // null: a disabled button is not drawn
    bool FHover = false;
    bool FDown = false;
};

class TBaseForm : public QWidget {
    Q_OBJECT
public:
    explicit TBaseForm(QWidget* parent = nullptr);
    ~TBaseForm() override;

    // Inner margins of the client area: pages go inside them.
    static constexpr int kMarginLeft = 40;
    static constexpr int kMarginTop = 130;
    static constexpr int kMarginRight = 38;
    static constexpr int kMarginBottom = 96;
    QRect ContentRect() const;

    QString Title() const;
    void SetTitle(const QString& text);
    void SetAlertTitle(const QString& text) { SetTitle(text); }
    QColor TitleColor() const;
    QString Version() const { return FVersion; }

    bool BtnBackEnabled() const;
    void SetBtnBackEnabled(bool value);
    bool BtnNextEnabled() const;
    void SetBtnNextEnabled(bool value);
    bool BtnBackDown() const;
    void SetBtnBackDown(bool value);
    bool BtnNextDown() const;
    void SetBtnNextDown(bool value);
    bool NeedSepalate() const { return FNeedSepa; }
    void SetNeedSepalate(bool value);
    bool AcceptResize() const { return FAccesptResize; }
    void SetAcceptResize(bool value) { FAccesptResize = value; }
    TTargetAppType TargetAppType() const { return FTargetAppType; }
    void SetTargetAppType(TTargetAppType value) { FTargetAppType = value; }
    bool NeedUpdateConnect() const { return FNeedUpdateConnect; }
    void SetNeedUpdateConnect(bool value) { FNeedUpdateConnect = value; }

    // The action semaphore (one Back or Next at a time) and the job semaphore (one
    // writing or delivering job at a time): taken without waiting, or refused.
    bool TryBeginAction();
    void EndAction();
    bool TryBeginJob();
    void EndJob();
    bool JobRunning() const { return FJobTaken; }

    // The progress overlay. Showing it while it is shown changes nothing (not even
    // the title); the setters do nothing while it is hidden.
    void ShowProgress(const QString& ATitle);
    void ShowDummyProgress(const QString& ATitle, int ADummyStep);
    void SetProgress(int AValue);
    void SetProgressWithTitle(int AValue, const QString& ATitle);
    void HideProgress();
    TProgressForm2* Progress() const;

    // The messages of the exception mapping; wizards also call them directly.
    void ShowBoxTimeoutError(const QString& name = QString());
    void ShowLockBusyError(const QString& name = QString());
    void ShowDiskSpaceError();
    void ShowProcessExistsError();
    void ShowCloudUpdatedError();
    void ShowCloudBusyError();
    void ShowRenkeiVersionError();
    void ShowCommandError();
    void ShowUnexpectedError(std::exception_ptr error);

    // The dialog of a refused start-up command: an own confirm dialog over this window
    // (not the shared one); a second request while it is shown is ignored.
    void ShowCmdReceivedDialog(const QString& text, bool oneButton, TConfirmDialogCallback callback);
    void BringCmdReceivedFormToFront();
    TConfilmDialogForm* CmdReceivedForm() const { return FCmdReceivedForm; }

    // A start-up command arrived while this window is open: with no job running the
    // window closes (the job semaphore stays taken) and the first menu dispatches the
    // command; during a job the busy message is shown and the command dropped.
    virtual void CommandReceived();

    // The Back and Next buttons' action under the action semaphore (a re-entrant
    // click is ignored); exceptions go to the exception mapping.
    void ClickBack();
    void ClickNext();

    // The exception mapping of this window (the newest one gets what reaches the
    // event loop).
    virtual void DoApplicationException(std::exception_ptr error);
    // Runs fn; an exception goes to the newest window's mapping. Every entry point
    // of the user interface and every queued worker report runs through it.
    static void Guarded(const std::function<void()>& fn);
    static void RouteException(std::exception_ptr error);
    static TBaseForm* Newest();

    TSkinButton* PBBack = nullptr;
    TSkinButton* PBNext = nullptr;
    TSkinButton* PBHelp = nullptr;
    QLabel* LabelTitle = nullptr;
    QLabel* LabelPadVersion = nullptr;
    QLabel* LabelCopyright = nullptr;

signals:
    // The window was closed (its close was accepted).
    void closed();

protected:
    virtual void LoadSkin();
    virtual void FreeSkin();
    virtual void LayoutTitle();
    virtual void LayoutButtons();
    virtual void DoBack() {}
    virtual void DoNext() {}
    virtual void ShowSupportInfo();
    virtual void CanCloseOnProcessExists(bool& CanClose) { Q_UNUSED(CanClose); }
    virtual void CanCloseOnCloudUpdated(bool& CanClose) { Q_UNUSED(CanClose); }
    virtual void CanCloseOnCloudBusy(bool& CanClose) { Q_UNUSED(CanClose); }
    virtual void CanCloseOnRenkeiVersion(bool& CanClose) { Q_UNUSED(CanClose); }
    // The close query: closes the confirm and support overlays; never refuses.
    virtual void CloseQuery();
    // How the window's own logic closes it (after a mapped error, for a start-up
    // command); the first menu tells it apart from the user's close.
    virtual void CloseWindow() { close(); }

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowMessageThen(const QString& text, std::function<void()> after);
    void RestartPellaroThenClose();
    // Asks a can-close hook; CanClose arrives True.
    bool AskCanClose(void (TBaseForm::*hook)(bool&));
    void ShowProgressWith(const QString& ATitle, int dummyStep);

    QString FVersion;
    QImage FBackBmp, FBaseBmp, FHelpBmp, FNextNBmp, FNextDBmp;
    QImage FSepaL, FSepaR, FTitleBmp;
    bool FNeedSepa = false;
    QPointer<TProgressForm2> FProgress;
    std::unique_ptr<TOwnerResizeLock> FProgressLock;
    bool FActionTaken = false;
    bool FJobTaken = false;
    bool FAccesptResize = true;
    QPointer<TConfilmDialogForm> FCmdReceivedForm;
    TTargetAppType FTargetAppType = tatNone;
    bool FNeedUpdateConnect = false;
};

// The copyright line with the year filled in.
QString CopyrightText(int year);
