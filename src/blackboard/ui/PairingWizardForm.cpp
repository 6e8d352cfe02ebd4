/*
 * Adds the installation step to a wizard window. AddSerialButtons creates the page's four buttons
 * and keeps their ids; LayoutSerialButtons and SerialButtonClicked depend on those ids, so it has
 * to run before them. Clicks are passed to the installation page if that is the page on show.
 */
#include "blackboard/ui/PairingWizardForm.h"

#include "album/ui/SelectBksFrame2.h"
#include "blackboard/ui/SerialIdInfoForm.h"
#include "shell/ArtResources.h"

TPairingWizardForm::TPairingWizardForm(QWidget* owner) : TWizardForm(owner) {}

void TPairingWizardForm::SetPageManageMode(bool value)
{
    // With another page on show nothing happens here; CreatePairingPage gives a new page the
    // controller's mode.
    if (auto* frame = qobject_cast<TSelectSerialIdFrame*>(MainFrame()))
        frame->SetManageMode(value);
}

void TPairingWizardForm::ShowSerialIdInfo(std::function<void()> answered)
{
    TSerialIdInfoForm::ShowSerialIdInfoForm(this, [answered = std::move(answered)] {
        if (answered)
            Guarded(answered);
    });
}

void TPairingWizardForm::CloseSerialIdInfo()
{
    // The notice is shared by all windows, so one that belongs to another window is left open.
    if (TSerialIdInfoForm* info = TSerialIdInfoForm::Current(); info && info->parentWidget() == this)
        TSerialIdInfoForm::CloseSerialIdInfoForm();
}

void TPairingWizardForm::AddSerialButtons(const TSerialButtonIds& ids, const QString& logTag)
{
    FSerialIds = ids;
    const auto art = [&](const char* name) { return LoadPngResourceOrNull(QString::fromLatin1(name), logTag); };
    const QImage manage = art("BTN_MANAGE_SERIAL_ID_N");
    AddButton(ids.AddPairingKey, manage, manage);
    AddButton(ids.Group, art("SERIAL_BTN_GROUP_N"), art("SERIAL_BTN_GROUP_D"));
    AddButton(ids.Edit, art("SERIAL_BTN_EDIT_N"), art("SERIAL_BTN_EDIT_D"));
    AddButton(ids.Delete, art("SERIAL_BTN_DELETE_N"), art("SERIAL_BTN_DELETE_D"));
}

void TPairingWizardForm::LayoutSerialButtons()
{
    QWidget* pairing = WizardButton(FSerialIds.AddPairingKey);
    // With Help at 600 and a management button 100 wide, that button starts at 480. A Delete
    // button 60 wide then starts at 480 - 16 - 60 = 404, and Edit and Group follow to its left in
    // the same way.
    CentreOn(pairing, PBHelp, PBHelp->x() - 20 - pairing->width());
    int x = pairing->x();
    for (int id : {FSerialIds.Delete, FSerialIds.Edit, FSerialIds.Group}) {
        TSkinButton* button = WizardButton(id);
        x -= 16 + button->width();
        CentreOn(button, pairing, x);
    }
}

bool TPairingWizardForm::SerialButtonClicked(int id)
{
    // The management button is not taken here: false leaves its click to the caller.
    if (id != FSerialIds.Group && id != FSerialIds.Edit && id != FSerialIds.Delete)
        return false;
    if (auto* serial = qobject_cast<TSelectSerialIdFrame*>(MainFrame())) {
        if (id == FSerialIds.Group)
            serial->CreateNewGroup();
        else if (id == FSerialIds.Edit)
            serial->EditSerialId();
        else
            serial->DeleteSerialId();
    }
    // The click counts as handled even when the installation page is not on show.
    return true;
}

void TPairingWizardForm::PageShown(QWidget* page)
{
    if (auto* bks = qobject_cast<TSelectBksFrame2*>(page))
        bks->ShowSelected();
}
