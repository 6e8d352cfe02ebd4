/*
 * Shows two picture buttons that stand for one yes-or-no answer. The pictures depend on the type
 * and the standard, so a new type deletes both buttons, builds them again and puts the stored
 * answer back on them. Clicks and calls from outside go through the same setter, which keeps the
 * marks and the answer in step.
 */
#include "photo/ui/ConfirmSameRegistTypeFrame.h"

#include "photo/ui/SelectRegistTypeOFrame.h"

namespace {

constexpr int kTop = 40;
constexpr int kCaptionOffset = 230;
constexpr int kNoteOffset = 32;

}  // namespace

TConfirmSameRegistTypeFrame::TConfirmSameRegistTypeFrame(QWidget* parent) : QWidget(parent)
{
    Rebuild();
}

void TConfirmSameRegistTypeFrame::SetRegistType(TAlbumRegistType2 type, int referenceNumber)
{
    if (type < art2Album || type > art2BookShelf)
        return;
    FRegistType = type;
    FReferenceNumber = referenceNumber;
    FRegistKoujiType = RegistKoujiTypeOf(referenceNumber);
    Rebuild();
}

void TConfirmSameRegistTypeFrame::SetNeedChangeRegistType(bool value)
{
    FNeedChangeRegistType = value;
    FButtons[0]->SetChosen(!value);
    FButtons[1]->SetChosen(value);
}

void TConfirmSameRegistTypeFrame::Rebuild()
{
    // A click leads only to SetNeedChangeRegistType, which does not rebuild, so this frame never
    // deletes a button from within that button's own signal.
    for (TRegistTypeButton*& button : FButtons) {
        delete button;
        button = nullptr;
    }
    // 営繕 has no picture of a fourth level (a type chosen under blackboard sorting):
    // the keep button stays hidden and the page answers "change", since that type is
    // not one the organisation sorting of this standard offers.
    const QString keep = SameRegistTypeImage(FRegistKoujiType, FRegistType);
    FButtons[0] = new TRegistTypeButton(0, keep, QStringLiteral("前回と同じ方法"), kCaptionOffset, 14, true, this);
    FButtons[1] = new TRegistTypeButton(1, ChangeRegistTypeImage(FRegistKoujiType), QStringLiteral("作成方法を変える"),
                                        kCaptionOffset, 14, true, this);
    FButtons[1]->SetNote(QStringLiteral("【注意】写真の振り分けルールが\r\n変更されるので、台帳に保存される\r\n"
                                        "写真が混在する可能性があります"),
                         kNoteOffset, 10);
    for (TRegistTypeButton* button : FButtons)
        connect(button, &TRegistTypeButton::Clicked, this, [this](int tag) { SetNeedChangeRegistType(tag == 1); });
    SetNeedChangeRegistType(keep.isEmpty() || FNeedChangeRegistType);
    // New buttons stand at the page's corner and no resize event comes for them. The null is fine
    // because the handler does not use its argument.
    resizeEvent(nullptr);
    update();
}

void TConfirmSameRegistTypeFrame::resizeEvent(QResizeEvent*)
{
    const int half = width() / 2;
    for (int i = 0; i < 2; ++i) {
        TRegistTypeButton* button = FButtons[size_t(i)];
        // Centres each button in its half: on a page 800 wide, buttons of 300 stand at 50 and 450.
        button->move(half * i + (half - button->width()) / 2, kTop);
    }
}
