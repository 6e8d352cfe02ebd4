/*
 * Holds the construction a wizard works on and fills it from one of two sources: a bookshelf row
 * or the bookshelf loaded for the start-up command. The command's bookshelf is loaded first and
 * taken later, once. What is saved per construction is keyed by its name and standard number, so
 * these fields must be set before the saved choice is read or written.
 */
#include "blackboard/KoujiStep.h"

#include "album/KoujiCache.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "blackboard/PairingStep.h"
#include "shell/Compat.h"

TKoujiStep::TKoujiStep(IPairingStepView& view) : FView(view) {}

TKoujiStep::~TKoujiStep() = default;

void TKoujiStep::SelectKijun(TPellaroKijunKind value)
{
    FKijunKind = value;
    FView.SetNextEnabled(value != pkkUnknown);
}

void TKoujiStep::BookShelfSelected(const TPellaroBookShelf* bks)
{
    FKoujiId = bks ? bks->KoiujiID() : 0;
    FKoujiName = bks ? bks->BookShelfName() : QString();
    FBookShelfDirectory = bks ? bks->DataFolderPath() : QString();
    FCalsReferenceNumber = bks ? bks->KijunNo() : 0;
    FCompanyName = bks ? bks->Juchuusha() : QString();
    // Next depends on the name, not the id: a row with an empty name keeps it disabled, as does no
    // row.
    FView.SetNextEnabled(!FKoujiName.isEmpty());
}

void TKoujiStep::LoadCommandBookShelf(int koujiId)
{
    // Dropped before the creation, since an exception there would skip the assignment and leave
    // the earlier bookshelf to be taken.
    FCommandBks.reset();
    FCommandBks = TPellaroBookShelf::CreateBookShelf(koujiId);
}

bool TKoujiStep::TakeCommandBookShelf()
{
    if (!FCommandBks)
        return false;
    // Moving it out empties the member, so a second call returns false; the bookshelf itself is
    // freed on return, after its values are copied.
    const std::unique_ptr<TPellaroBookShelf> bks = std::move(FCommandBks);
    // Unlike a choice on the standard page, the kind is derived from the number, and Next is not
    // touched.
    FKijunKind = TPellaroBookShelf::IsCals(bks->KijunNo()) ? pkkCals : pkkNormal;
    FKoujiId = bks->KoiujiID();
    FKoujiName = bks->BookShelfName();
    FCompanyName = bks->Hachusha();
    FBookShelfDirectory = bks->DataFolderPath();
    FCalsReferenceNumber = bks->KijunNo();
    return true;
}

bool TKoujiStep::BootPellaro()
{
    if (!IsPellaroInstalled())
        return false;
    TP2019::Boot();
    return true;
}

int TKoujiStep::SavedKokubanType() const { return ReadRegistKokubanTypes(FKoujiName, FCalsReferenceNumber); }

int TKoujiStep::SavedKokubanColor() const { return ReadRegistKokubanColors(FKoujiName, FCalsReferenceNumber); }

void TKoujiStep::SaveKokubanChoice(int type, TKokubanColor color) const
{
    WriteRegistKokubanTypes(FKoujiName, FCalsReferenceNumber, type);
    // The colour is stored as its ordinal, 0 to 3, so reordering the enumeration would change the
    // meaning of saved choices.
    WriteRegistKokubanColors(FKoujiName, FCalsReferenceNumber, quint8(color));
}

void TKoujiStep::RecordInKoujiCache(const TPairingInfoArray& infos) const
{
    QStringList keys;
    for (const TPairingInfoPtr& info : infos)
        keys << info->PairingKey();
    // One call carries all pairing keys, so every installation gets the same time.
    RecordKoujiDeliveries(FKoujiName, FCompanyName, FCalsReferenceNumber, NowDateTime(), keys);
}
