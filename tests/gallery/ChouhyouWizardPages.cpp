// The as-built report wizard's window at its steps and its merge dialog, as the user
// sees them.

#include "album/PellaroBookShelf.h"
#include "asbuilt/ui/ConfirmMergeForm.h"
#include "asbuilt/ui/CreateChouhyouForm.h"
#include "blackboard/InstallationSource.h"
#include "gallery/Gallery.h"
#include "shell/FileFunctions.h"
#include "shell/WaitingTitle.h"
#include "shell/ui/ConfilmDialogForm.h"

#include <QDir>
#include <QFileInfo>

namespace {

using C = TCreateChouhyouController;

const QByteArray kInstallations = R"({"asbuilt": {"installations": [
  {"serialId": "現場事務所-iPad-01", "appId": "gallery-dekigata-01", "pairingKey": "PK-11"},
  {"serialId": "測量班-iPad-02", "appId": "gallery-dekigata-02", "pairingKey": "PK-12"}
]}})";

// The wizard over the host, at its installation page.
TCreateChouhyouForm* OpenWizard(QWidget* host)
{
    const QString file = TInstallationSource::FilePath();
    QDir().mkpath(QFileInfo(file).absolutePath());
    SaveFileBytes(file, kInstallations);
    auto* form = new TCreateChouhyouForm(host);
    form->setStyleSheet(QStringLiteral("background: transparent;"));
    form->setGeometry(host->rect());
    form->show();
    form->Controller().FirstIdle();
    return form;
}

// The confirmation of the album construction that receives the report.
TCreateChouhyouForm* OpenConfirmation(QWidget* host)
{
    TCreateChouhyouForm* form = OpenWizard(host);
    C& c = form->Controller();
    const std::unique_ptr<TPellaroBookShelf> bks = TPellaroBookShelf::ParseBookShelf(
        QStringLiteral(R"({"constructionId":31,"constructionName":"令和8年度 国道123号 道路改良工事","knack":{"knackId":9}})"));
    c.SetMainMode(C::mmSelectRegistKouji);
    c.BookShelfSelected(bks.get());
    c.DoNext();
    return form;
}

}  // namespace

void RegisterChouhyouWizardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("asbuilt_report_installation"), [](QWidget* host) {
        TCreateChouhyouForm* form = OpenWizard(host);
        form->Controller().SelectIdChanged(form->Controller().PairingInfos().mid(0, 1));
    });
    gallery.Add(QStringLiteral("asbuilt_report_confirm_kouji"), [](QWidget* host) { OpenConfirmation(host); });
    gallery.Add(QStringLiteral("asbuilt_report_merge"), [](QWidget* host) {
        TConfirmMergeForm::CloseConfirmMerge();
        TConfirmMergeForm::ShowConfirmMerge(OpenConfirmation(host), {});
    });
    gallery.Add(QStringLiteral("asbuilt_report_merge_new"), [](QWidget* host) {
        TConfirmMergeForm::CloseConfirmMerge();
        TConfirmMergeForm::ShowConfirmMerge(OpenConfirmation(host), {});
        TConfirmMergeForm::Current()->SetMergeFileBook(false);
    });
    // The completion message (the finish step has no page of its own).
    gallery.Add(QStringLiteral("asbuilt_report_finished"), [](QWidget* host) {
        CloseConfirmDialog();
        OpenWizard(host)->Controller().SetMainMode(C::mmFinished);
    });
    // The cloud out of reach during the download: the overlay says that it reconnects.
    gallery.Add(QStringLiteral("asbuilt_report_download_reconnecting"), [](QWidget* host) {
        CloseConfirmDialog();
        TCreateChouhyouForm* form = OpenWizard(host);
        form->Controller().SelectIdChanged(form->Controller().PairingInfos().mid(0, 1));
        auto* base = static_cast<TBaseForm*>(form);
        base->ShowProgress(QStringLiteral("出来形データを取得しています..."));
        base->SetProgressWithTitle(20, ReconnectingTitle(QStringLiteral("出来形データを取得しています..."), 2));
    });
    // The as-built view starting: the step's title under the progress overlay.
    gallery.Add(QStringLiteral("asbuilt_report_boot"), [](QWidget* host) {
        CloseConfirmDialog();
        TCreateChouhyouForm* form = OpenWizard(host);
        form->Controller().SetMainMode(C::mmFinished);
        CloseConfirmDialog();
        static_cast<TBaseForm*>(form)->SetTitle(QStringLiteral("出来形管理ソフトを起動しています。"));
        static_cast<TBaseForm*>(form)->ShowProgress(QStringLiteral("出来形管理ソフトを起動しています。"));
    });
}
