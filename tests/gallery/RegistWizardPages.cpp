// The blackboard registration wizard's window at its steps: the page of the step with
// the window's own buttons, title and marks, as the user sees them.

#include "album/KoujiCache.h"
#include "album/PellaroBookShelf.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/ui/KokubanDataFrame.h"
#include "blackboard/ui/KokubanGridModel.h"
#include "blackboard/ui/RegistKokubanForm.h"
#include "blackboard/ui/SelectKokubanFrame.h"
#include "blackboard/ui/TileGridView.h"
#include "gallery/Gallery.h"
#include "platform/Folders.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ConfirmKokubanForm2.h"
#include "shell/ui/ImageButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

using TMode = TRegistKokubanController::TMainMode;

const QByteArray kInstallations = R"({"blackboard": {"installations": [
  {"serialId": "現場事務所-iPad-01", "appId": "gallery-app-01", "pairingKey": "PK-01", "priorityBlackboardTypes": [4]},
  {"serialId": "工事課-iPad-02", "appId": "gallery-app-02", "pairingKey": "PK-02"},
  {"serialId": "測量班-iPad-03", "appId": "gallery-app-03", "pairingKey": "PK-03"}
]}})";

// Turns the event loop until the wizard reaches the step (the template preparation
// runs on a worker), at most ten seconds.
void WaitFor(TRegistKokubanForm* form, TMode mode)
{
    QElapsedTimer timer;
    timer.start();
    while (form->Controller().MainMode() != mode && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The wizard over the host in the registration gallery's data root, listing the
// gallery's installations; then step takes it further.
void OpenWizard(QWidget* host, const std::function<void(TRegistKokubanForm*)>& step)
{
    WithRegistRoot([&] {
        const QString file = TInstallationSource::FilePath();
        QDir().mkpath(QFileInfo(file).absolutePath());
        SaveFileBytes(file, kInstallations);
        auto* form = new TRegistKokubanForm(host);
        form->setStyleSheet(QStringLiteral("background: transparent;"));
        form->setGeometry(host->rect());
        form->SetSupportNewKokubanColor(true);
        form->show();
        form->Controller().FirstIdle();
        step(form);
        return form;
    });
}

// From the installation page to the template page: the first two installations, the
// given partner-system choice and standard; the construction of the normal standard is
// taken from the construction cache, the CALS one (with a long name) from the album
// product (no album product in the gallery: the steps are entered directly).
void ToTemplatePage(TRegistKokubanForm* form, TTCIMUse tcim, TPellaroKijunKind kijun = pkkNormal)
{
    // The gallery's templates count as prepared: their pictures are drawn already.
    const QDir root(TKokubanTmpl::GetTmplsRootDir(tatNormal));
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        SaveFileBytes(QDir(root.filePath(name)).filePath(QStringLiteral("tmpl.ini")),
                      "[initialize]\r\ninitialized=1\r\nrevision=0\r\n");
    TRegistKokubanController& c = form->Controller();
    c.SelectIdChanged(c.PairingInfos().mid(0, 2));
    c.DoNext();
    c.SelectUse(tcim);
    c.DoNext();
    c.SelectKijun(kijun);
    if (kijun == pkkCals) {
        const std::unique_ptr<TPellaroBookShelf> bks = TPellaroBookShelf::ParseBookShelf(QStringLiteral(
            R"({"constructionId":41,"constructionName":"令和8年度 一級河川〇〇川 護岸改修工事（その2）左岸 No.12〜No.28 区間","knack":{"knackId":561}})"));
        c.BookShelfSelected(bks.get());
    } else {
        static TKoujiCacheItem kouji(QStringLiteral("〇〇川護岸改修工事"), 0);
        c.KoujiCacheSelected(&kouji);
    }
    c.SetMainMode(TRegistKokubanController::mmSelectKokuban);
    WaitFor(form, TRegistKokubanController::mmSelectKokuban);
}

// On the template page: the second template, confirmed.
void ToGridEditor(TRegistKokubanForm* form)
{
    if (auto* page = qobject_cast<TSelectKokubanFrame*>(form->MainFrame()))
        ClickTile(page, 1);
    form->Controller().DoNext();
    if (TConfirmKokubanForm2* confirm = CurrentConfirmKokuban())
        emit confirm->PBYes->clicked();
    WaitFor(form, TRegistKokubanController::mmNormalData);
}

}  // namespace

void RegisterRegistWizardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("regist-wizard-serial"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            // Chosen, then back from the next step: the page shows the choice.
            form->Controller().SelectIdChanged(form->Controller().PairingInfos().mid(0, 1));
            form->Controller().DoNext();
            form->Controller().DoBack();
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-serial-manage"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            emit form->Button(TRegistButton::AddPairingKey)->clicked();
            form->Controller().SerialIdActionsChanged(true, true, false);
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-template"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) { ToTemplatePage(form, tcimNotUse); });
    });
    gallery.Add(QStringLiteral("regist-wizard-template-tcim"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            ToTemplatePage(form, tcimUse);
            emit form->Button(TRegistButton::White)->clicked();
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-grid"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            ToTemplatePage(form, tcimNotUse);
            ToGridEditor(form);
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-grid-tcim-cals"), [](QWidget* host) {
        // The editor's buttons with 写真整理情報付与 beside the partner-system mark and
        // a title too long for the row.
        OpenWizard(host, [](TRegistKokubanForm* form) {
            ToTemplatePage(form, tcimUse, pkkCals);
            ToGridEditor(form);
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-confirm"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            ToTemplatePage(form, tcimUse);
            ToGridEditor(form);
            if (auto* grid = qobject_cast<TKokubanDataFrame*>(form->MainFrame())) {
                TKokubanGridModel* model = grid->Model;
                const QStringList kinds = {QStringLiteral("護岸工"), QStringLiteral("根固め工"), QStringLiteral("護岸基礎工")};
                for (int row = 0; row < 3; ++row) {
                    model->setData(model->index(row, 2), kinds[row], Qt::EditRole);
                    model->setData(model->index(row, 4), QStringLiteral("No.%1+20.0").arg(row + 12), Qt::EditRole);
                    model->setData(model->index(row, 5), QStringLiteral("施工状況"), Qt::EditRole);
                }
            }
            form->Controller().DoNext();
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-finished"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            form->Controller().SetMainMode(TRegistKokubanController::mmFinished);
        });
    });
    gallery.Add(QStringLiteral("regist-wizard-no-pellaro"), [](QWidget* host) {
        OpenWizard(host, [](TRegistKokubanForm* form) {
            form->Controller().SelectIdChanged(form->Controller().PairingInfos().mid(0, 1));
            form->Controller().DoNext();
            form->Controller().SelectUse(tcimNotUse);
            form->Controller().DoNext();
            form->Controller().SetMainMode(TRegistKokubanController::mmNoPellaro);
        });
    });
}
