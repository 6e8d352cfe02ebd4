// The measurement preparation wizard's window at its steps: the page of the step with
// the window's own buttons and title, as the user sees them.

#include "asbuilt/ui/PrepareMeasurementForm.h"
#include "blackboard/InstallationSource.h"
#include "blackboard/KokubanTmpl.h"
#include "gallery/Gallery.h"
#include "shell/FileFunctions.h"
#include "shell/ui/ImageButton.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

using C = TPrepareMeasurementController;

const QByteArray kInstallations = R"({"asbuilt": {"installations": [
  {"serialId": "現場事務所-iPad-01", "appId": "gallery-deki-01", "pairingKey": "PK-11"},
  {"serialId": "測量班-iPad-03", "appId": "gallery-deki-03", "pairingKey": "PK-13"}
]}})";

// Turns the event loop until the wizard reaches the step with nothing pending, at
// most ten seconds.
void WaitFor(TPrepareMeasurementForm* form, C::TMainMode mode)
{
    QElapsedTimer timer;
    timer.start();
    while ((form->Controller().MainMode() != mode || form->Controller().ModeRequested() ||
            form->Controller().AnyJobRunning()) &&
           timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// The wizard over the host in the registration gallery's data root (its templates
// drawn), listing two as-built installations; then step takes it further.
void OpenWizard(QWidget* host, const std::function<void(TPrepareMeasurementForm*)>& step)
{
    WithRegistRoot([&] {
        const QString file = TInstallationSource::FilePath();
        QDir().mkpath(QFileInfo(file).absolutePath());
        SaveFileBytes(file, kInstallations);
        const QDir root(TKokubanTmpl::GetTmplsRootDir(tatDekigata));
        for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            SaveFileBytes(QDir(root.filePath(name)).filePath(QStringLiteral("tmpl.ini")),
                          "[initialize]\r\ninitialized=1\r\nrevision=0\r\n");
        auto* form = new TPrepareMeasurementForm(host);
        form->setStyleSheet(QStringLiteral("background: transparent;"));
        form->setGeometry(host->rect());
        form->show();
        form->Controller().FirstIdle();
        WaitFor(form, C::mmSelectPairingKey);
        step(form);
        return form;
    });
}

// Both installations chosen, then the step entered directly (no album product in the
// gallery).
void ToStep(TPrepareMeasurementForm* form, C::TMainMode mode)
{
    C& c = form->Controller();
    c.SelectIdChanged(c.PairingInfos());
    c.DoNext();
    WaitFor(form, C::mmSelectKijun);
    c.SelectKijun(pkkCals);
    c.SetMainMode(mode);
    WaitFor(form, mode);
}

}  // namespace

void RegisterMeasureWizardPages(TGallery& gallery)
{
    gallery.Add(QStringLiteral("measure-wizard-serial"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) {
            form->Controller().SelectIdChanged(form->Controller().PairingInfos().mid(0, 1));
        });
    });
    gallery.Add(QStringLiteral("measure-wizard-serial-manage"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) {
            emit form->Button(TMeasureButton::AddPairingKey)->clicked();
            form->Controller().SerialIdActionsChanged(true, true, false);
        });
    });
    gallery.Add(QStringLiteral("measure-wizard-transfer-type"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) { ToStep(form, C::mmSelectTransferType); });
    });
    gallery.Add(QStringLiteral("measure-wizard-template"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) {
            ToStep(form, C::mmSelectKokuban);
            emit form->Button(TMeasureButton::Yellow)->clicked();
        });
    });
    gallery.Add(QStringLiteral("measure-wizard-no-pellaro"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) {
            form->Controller().SelectIdChanged(form->Controller().PairingInfos());
            form->Controller().DoNext();
            WaitFor(form, C::mmSelectKijun);
            form->Controller().SelectKijun(pkkCals);
            form->Controller().SetMainMode(C::mmNoPellaro);
        });
    });
    gallery.Add(QStringLiteral("measure-wizard-finished"), [](QWidget* host) {
        OpenWizard(host, [](TPrepareMeasurementForm* form) { ToStep(form, C::mmFinished); });
    });
}
