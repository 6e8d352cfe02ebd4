/*
 * Keeps two candidates for the album construction: the one the wizard works with and the row
 * marked on the list page. Find and TakePageChoice write the first, BookShelfSelected only the
 * second. A taken id of 0 means still to be looked up or registered.
 */
#include "asbuilt/ChouhyouKoujiStep.h"

#include "asbuilt/CreateChouhyouController.h"
#include "shell/BusyCursor.h"

TChouhyouKoujiStep::TChouhyouKoujiStep(ICreateChouhyouView& view) : FView(view) {}

void TChouhyouKoujiStep::Reset(const QString& name)
{
    // The id 0 makes the controller's FindRegistKouji search again instead of keeping the earlier
    // construction.
    FKoujiId = 0;
    FKoujiName = name;
}

TChouhyouKoujiStep::TFound TChouhyouKoujiStep::Find()
{
    TPellaroBookShelfList list;
    FView.ShowDummyProgress(QStringLiteral("Pellaroの工事を確認しています..."), 20);
    try {
        TBusyCursor busy;
        TPellaroBookShelf::ListupBookShelfByName(FKoujiName, list);
    } catch (...) {
        FView.HideProgress();
        throw;
    }
    FView.HideProgress();
    if (list.size() == 1) {
        FKoujiId = list.front()->KoiujiID();
        FKoujiName = list.front()->BookShelfName();
        return kfOne;
    }
    // None: a new construction of that name is registered with the report.
    return list.empty() ? kfNone : kfSeveral;
}

void TChouhyouKoujiStep::EnterListPage()
{
    // Only the page fields are cleared, so leaving the list by Back keeps the construction taken
    // before.
    FPageKoujiId = 0;
    FPageKoujiName.clear();
}

bool TChouhyouKoujiStep::BookShelfSelected(const TPellaroBookShelf* bks)
{
    FPageKoujiId = bks ? bks->KoiujiID() : 0;
    FPageKoujiName = bks ? bks->BookShelfName() : QString();
    return FPageKoujiId > 0;
}

bool TChouhyouKoujiStep::TakePageChoice()
{
    if (FPageKoujiId <= 0)
        return false;
    FKoujiId = FPageKoujiId;
    FKoujiName = FPageKoujiName;
    return true;
}
