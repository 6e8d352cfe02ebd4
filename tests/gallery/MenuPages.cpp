// Pages of the common wizard window and the first menu: the bare window, its progress
// overlay and busy message, the page of a wizard not built yet, and every page of the
// first menu (update check, app choice, both linkage pages).

#include "app/FirstMenuForm.h"
#include "app/SelectChoiceFrame.h"
#include "app/WizardFactory.h"
#include "gallery/Gallery.h"
#include "platform/Exception.h"
#include "shell/ui/BaseForm.h"

namespace {

// An update check that reports only what the page asks for.
class TGalleryUpdates : public IUpdateCheck {
public:
    // Start has to return a run object; this one has no work behind it, so stopping it does
    // nothing.
    struct TRun : IUpdateRun {
        void Stop(int) override {}
    };
    // Keeps both callbacks and calls neither, so the check stays pending until the page itself
    // reports through Progress or Done.
    std::unique_ptr<IUpdateRun> Start(TProgress progress, TDone done) override
    {
        Progress = std::move(progress);
        Done = std::move(done);
        return std::make_unique<TRun>();
    }
    // Public so that the page can play the part of the check. They are filled by Start and must
    // not be called before it; the page shares the object with the form's services to reach them.
    TProgress Progress;
    TDone Done;
};

// Fixed answers about the album: only the presence of the as-built module varies, and it decides
// which page the menu shows after its check. Nothing is remembered or started, so the pages do not
// depend on an installed album or on each other.
class TGalleryAlbum : public IAlbumProduct {
public:
    explicit TGalleryAlbum(bool dekigata) : FDekigata(dekigata) {}
    bool DekigataRegistered() override { return FDekigata; }
    std::optional<TMenuConstruction> ReadConstruction(int) override { return std::nullopt; }
    bool OldSameNameExists(const QString&) override { return false; }
    // True for every alert, whatever SetAlertShown was given, as that one stores nothing.
    bool AlertShown(const QString&, int) override { return true; }
    void SetAlertShown(const QString&, int) override {}
    void Boot(int) override {}

private:
    bool FDekigata;
};

// A tablet is always found: no device comes from autoplay, any name counts as a connected tablet,
// and the first one has a fixed name. The result does not depend on what is plugged into the
// machine.
class TGalleryDevices : public ITabletDevices {
public:
    QString AutoPlayDevice() override { return QString(); }
    bool IsConnectedTablet(const QString&) override { return true; }
    QString FirstTablet() override { return QStringLiteral("usb:ipad"); }
};

// The form is a child of the host and covers it fully, so it is in the grabbed picture and is
// deleted with the host. It is returned already shown, and the page then sets its state.
TBaseForm* PlaceBase(QWidget* host)
{
    auto* form = new TBaseForm(host);
    // The host's stand-in style would paint the labels' backgrounds.
    form->setStyleSheet(QStringLiteral("background: transparent;"));
    form->setGeometry(host->rect());
    form->show();
    return form;
}

// The first menu over the host after its check: with the as-built module it asks for
// the app, else it shows the blackboard app's linkage page.
TFirstMenuForm* PlaceMenu(QWidget* host, bool dekigata, std::shared_ptr<TGalleryUpdates> updates, bool passCheck = true)
{
    // The services share the updates object with the caller, which can go on reporting to the form
    // after this function returns.
    auto* form = new TFirstMenuForm(
        TFirstMenuServices{updates, NullNoticeSource(), std::make_shared<TGalleryDevices>(),
                           std::make_shared<TGalleryAlbum>(dekigata), nullptr},
        host);
    // Transparent for the same reason as in PlaceBase.
    form->setStyleSheet(QStringLiteral("background: transparent;"));
    form->setGeometry(host->rect());
    form->show();
    // Called by hand instead of waiting for the event loop, so that the check has started and Done
    // is filled before the next lines use it.
    form->Controller().OnIdle();
    // A default outcome ends the check and lets the menu go on. With passCheck false the menu
    // stays at the check, and the page sends its own progress or outcome.
    if (passCheck)
        updates->Done(TUpdateOutcome());
    return form;
}

}  // namespace

void RegisterMenuPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("base_window"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("登録先の端末を選択してください。"));
        form->SetNeedSepalate(true);
    });
    gallery.Add(QStringLiteral("base_window_long_title_next_disabled"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("〇〇川護岸改修工事（その２）第３工区 右岸側 低水護岸 ブロック積み 施工状況の写真台帳を作成します"));
        form->SetBtnNextEnabled(false);
    });
    gallery.Add(QStringLiteral("base_window_back_disabled_pressed_next"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("黒板を入力してください。"));
        form->SetBtnBackEnabled(false);
        // Holds the button in its pressed look without a mouse event, so that it is still pressed
        // when the host is grabbed.
        form->SetBtnNextDown(true);
    });
    gallery.Add(QStringLiteral("base_window_progress"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("黒板を入力してください。"));
        form->ShowProgress(QStringLiteral("Pellaroを起動しています。"));
        // Follows ShowProgress, which puts up the overlay that this value belongs to.
        form->SetProgress(30);
    });
    gallery.Add(QStringLiteral("base_window_command_busy"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("黒板を登録しています。"));
        form->ShowCmdReceivedDialog(QStringLiteral("TovelinConnectがデータ転送中のため\r\n黒板の作成ができません。\r\n"
                                                   "転送が終わってから、再度お試しください。"),
                                    true, {});
    });
    gallery.Add(QStringLiteral("base_window_unexpected_error"), [](QWidget* host) {
        TBaseForm* form = PlaceBase(host);
        form->SetTitle(QStringLiteral("黒板を入力してください。"));
        // make_exception_ptr wraps the error without a throw and catch here.
        form->ShowUnexpectedError(std::make_exception_ptr(EConvertError(QStringLiteral("bad number"))));
    });
    gallery.Add(QStringLiteral("menu_check_updater"), [](QWidget* host) {
        auto updates = std::make_shared<TGalleryUpdates>();
        // The check is left open; otherwise the menu would have moved on before the progress below
        // is reported.
        PlaceMenu(host, false, updates, false);
        updates->Progress(auctStarted, 0);
        updates->Progress(auctGetApiInfo, 40);
    });
    gallery.Add(QStringLiteral("menu_check_updater_templates"), [](QWidget* host) {
        auto updates = std::make_shared<TGalleryUpdates>();
        PlaceMenu(host, false, updates, false);
        updates->Progress(auctStarted, 0);
        // Same course as the page above, but at the template stage and at 70.
        updates->Progress(auctDLTmpls, 70);
    });
    gallery.Add(QStringLiteral("menu_select_app"), [](QWidget* host) {
        // The updates object needs no name here, as PlaceMenu finishes the check itself.
        PlaceMenu(host, true, std::make_shared<TGalleryUpdates>());
    });
    gallery.Add(QStringLiteral("menu_select_app_chosen"), [](QWidget* host) {
        TFirstMenuForm* form = PlaceMenu(host, true, std::make_shared<TGalleryUpdates>());
        // With the as-built module the main frame is now the app choice, so its value is one of
        // the tat constants.
        form->MainFrame()->SetValue(tatDekigata);
    });
    gallery.Add(QStringLiteral("menu_ready_normal"), [](QWidget* host) {
        PlaceMenu(host, false, std::make_shared<TGalleryUpdates>());
    });
    gallery.Add(QStringLiteral("menu_ready_normal_chosen"), [](QWidget* host) {
        TFirstMenuForm* form = PlaceMenu(host, false, std::make_shared<TGalleryUpdates>());
        // Without the as-built module the menu has gone straight to the linkage page, so the main
        // frame takes an rm constant.
        form->MainFrame()->SetValue(rmKokuban);
    });
    gallery.Add(QStringLiteral("menu_ready_dekigata_chosen"), [](QWidget* host) {
        TFirstMenuForm* form = PlaceMenu(host, true, std::make_shared<TGalleryUpdates>());
        // The app must be chosen before DoNext, which moves on to that app's linkage page.
        // MainFrame is asked again afterwards, since the value now belongs to the new page and is
        // an rm constant.
        form->MainFrame()->SetValue(tatDekigata);
        form->Controller().DoNext();
        form->MainFrame()->SetValue(rmDekigataChouhyou);
    });
    gallery.Add(QStringLiteral("menu_update_question"), [](QWidget* host) {
        auto updates = std::make_shared<TGalleryUpdates>();
        // passCheck is false because this page ends the check with an outcome of its own; true
        // would already have reported a default one.
        PlaceMenu(host, false, updates, false);
        TUpdateOutcome outcome;
        outcome.NeedUpdateApp = outcome.NeedCanNotSkipMsg = true;
        updates->Done(outcome);
    });
}
