/*
 * Decides under which construction and bookshelf of Pellaro the photos of the selected
 * construction are registered. Select loads the remembered target, FindRegistKouji matches it with
 * the existing bookshelves, and the TakeChosen methods replace it with what the user picked on a
 * page. FRegistKoujiId stays 0 until an existing construction has been matched or chosen.
 * SaveRegistTarget remembers the target for the next Select.
 */
#include "photo/AlbumKoujiStep.h"

#include "album/KoujiRegistValues.h"
#include "album/OldPellaroBookShelf.h"
#include "photo/AlbumRegistPlan.h"
#include "photo/AlbumStepView.h"
#include "shell/BusyCursor.h"
#include "shell/Compat.h"

TAlbumKoujiStep::TAlbumKoujiStep(IAlbumStepView& view) : FView(view) {}

TAlbumKoujiStep::~TAlbumKoujiStep() = default;

// Judged by the selected photos and not by the target; false when nothing is selected, so code
// behind a true result may use FKoujiItem.
bool TAlbumKoujiStep::IsCals() const { return FKoujiItem && TPellaroBookShelf::IsCals(FKoujiItem->ReferenceNumber()); }

TPellaroKijunGroups TAlbumKoujiStep::RegistKoujiGroups() const
{
    return IsCals() ? TPellaroKijunGroups{pkgKokudo, pkgNourin, pkgKousoku} : TPellaroKijunGroups{pkgNormal};
}

void TAlbumKoujiStep::Select(TKoujiItem* item)
{
    FKoujiItem = item;
    // Drops the match of the previous selection; otherwise FindRegistKouji would return early with
    // the wrong construction.
    FRegistKoujiId = 0;
    if (!item) {
        FRegistReferenceNumber = 0;
        FRegistKoujiName.clear();
        FRegistBookShelfName.clear();
        return;
    }
    const QString name = item->KoujiName();
    const int number = item->ReferenceNumber();
    FRegistReferenceNumber = number;
    const QString storedKouji = ReadRegistKoujiName(name, number);
    FRegistKoujiName = storedKouji.isEmpty() ? name : storedKouji;
    const QString storedBks = ReadRegistBksName(name, number);
    FRegistBookShelfName = storedBks.isEmpty() ? TAlbumRegistPlan::DefaultBookShelfName() : storedBks;
}

void TAlbumKoujiStep::SaveRegistTarget() const
{
    // Stored under the photos' own name and number, not the target's, because Select looks them up
    // that way. If photos of A go to B, the entry for A holds B.
    WriteRegistKoujiName(PhotosKoujiName(), PhotosReferenceNumber(), FRegistKoujiName);
    WriteRegistBksName(PhotosKoujiName(), PhotosReferenceNumber(), FRegistBookShelfName);
}

void TAlbumKoujiStep::LoadCommandBookShelf(int koujiId)
{
    // Cleared first, so an id of 0 or less leaves no bookshelf loaded.
    FCommandBks.reset();
    if (koujiId > 0)
        FCommandBks = TPellaroBookShelf::CreateBookShelf(koujiId);
}

TKoujiItem* TAlbumKoujiStep::FindPhotosOf(TKoujiItems& items, const TPellaroBookShelf& bks)
{
    TKoujiItem* item = items.FindKoujiItem(QString(), bks.BookShelfName(), false, bks.KijunNo());
    // Only constructions that are not CALS get a second try by normalised name; a CALS one must
    // match in the first search. The result is null when both fail.
    if (!item && !TPellaroBookShelf::IsCals(bks.KijunNo()))
        item = items.FindNormalKouji(NormalizeKoujiName(bks.BookShelfName()));
    return item;
}

void TAlbumKoujiStep::TakeRegistKouji(const TPellaroBookShelf& bks)
{
    FRegistKoujiName = bks.BookShelfName();
    FRegistKoujiId = bks.KoiujiID();
    FRegistReferenceNumber = bks.KijunNo();
    // Comes last because RegistBookShelfName compares the new FRegistKoujiName with the remembered
    // one.
    FRegistBookShelfName = RegistBookShelfName(FRegistKoujiId, false);
}

TAlbumKoujiStep::TFind TAlbumKoujiStep::FindRegistKouji(TTargetAppType targetAppType)
{
    if (FRegistKoujiId != 0)
        return fkFound;
    TBusyCursor busy;
    TPellaroBookShelfList list;
    {
        // The inner block ends the progress display before the result is evaluated.
        TDummyProgressScope progress(FView, QStringLiteral("Pellaroの工事を確認しています..."), true);
        const int number = FRegistReferenceNumber;
        // CALS constructions are searched by number and name. For tatDekigata a positive number is
        // combined with the trimmed name, and everything else is searched by name within the
        // normal group.
        if (IsCals())
            TPellaroBookShelf::ListupBookShelfByKijunAndName(number, FRegistKoujiName, list);
        else if (targetAppType == tatDekigata && number > 0)
            TPellaroBookShelf::ListupBookShelfByKijunAndTrimedName(number, FRegistKoujiName, list);
        else
            TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, FRegistKoujiName, list);
    }
    if (list.size() == 1) {
        TakeRegistKouji(*list.front());
        return fkFound;
    }
    // The target is left untouched here, since the choice among several belongs to the user.
    if (list.size() > 1)
        return fkSeveral;
    if (IsCals())
        return fkNotExists;
    // The registration creates the construction.
    FRegistBookShelfName = RegistBookShelfName(0, false);
    // Found here doesn't mean that a construction exists: FRegistKoujiId is still 0.
    return fkFound;
}

QString TAlbumKoujiStep::RegistBookShelfName(int koujiId, bool showProgress) const
{
    TBusyCursor busy;
    TDummyProgressScope progress(FView, QStringLiteral("Pellaroの本棚情報を確認しています。"), showProgress);
    QString name;
    // The remembered bookshelf belongs to the remembered construction, so it is used only while
    // the target still has that name. For another target the name starts out empty.
    if (SameText(FRegistKoujiName, ReadRegistKoujiName(PhotosKoujiName(), PhotosReferenceNumber())))
        name = ReadRegistBksName(PhotosKoujiName(), PhotosReferenceNumber());
    // Only an existing construction can be asked about its bookshelves. With id 0 the remembered
    // name is used as it is, or the default when it is empty.
    if (koujiId > 0)
        name = TPellaroBookShelf::CheckAndGetLastShowBookrackName(koujiId, name);
    return name.isEmpty() ? TAlbumRegistPlan::DefaultBookShelfName() : name;
}

void TAlbumKoujiStep::ClearPage()
{
    FPageBks = {};
    FPageBookShelfName.clear();
}

void TAlbumKoujiStep::RegistKoujiSelected(const TPellaroBookShelf* bks)
{
    // Null clears the choice. Otherwise the id, name and number are kept instead of the pointer,
    // so the page's list need not outlive the choice.
    FPageBks = {};
    if (bks)
        FPageBks = {true, bks->KoiujiID(), bks->BookShelfName(), bks->KijunNo()};
}

TAlbumKoujiStep::TTake TAlbumKoujiStep::TakeChosenRegistKouji()
{
    if (!FPageBks.Chosen)
        return tkNone;
    // IsCals is tested first and guarantees that FKoujiItem is set. CALS photos may go only to a
    // construction with the same number, and a refusal leaves the target unchanged.
    if (IsCals() && FPageBks.KijunNo != FKoujiItem->ReferenceNumber())
        return tkOtherKijun;
    if (FPageBks.Id == FRegistKoujiId)
        return tkSame;
    // The bookshelf is looked up against the target before the change.
    FRegistBookShelfName = RegistBookShelfName(FPageBks.Id, true);
    FRegistKoujiId = FPageBks.Id;
    FRegistKoujiName = FPageBks.Name;
    FRegistReferenceNumber = FPageBks.KijunNo;
    return tkChanged;
}

TAlbumKoujiStep::TTake TAlbumKoujiStep::TakeChosenBookShelf()
{
    if (FPageBookShelfName.isEmpty())
        return tkNone;
    if (FPageBookShelfName == FRegistBookShelfName)
        return tkSame;
    FRegistBookShelfName = FPageBookShelfName;
    return tkChanged;
}

QString TAlbumKoujiStep::NotExistsMessage() const
{
    if (IsCals())
        return QStringLiteral("電子納品工事の写真を取り込む場合は、先にPellaroで工事を作成してください。");
    // The two-argument arg() fills both places in one pass, so a construction name that contains
    // "%2" is not itself replaced.
    return QStringLiteral("Pellaroに『%1』という名前の工事が登録されていません。\r\n（%2）")
        .arg(FRegistKoujiName, TPellaroBookShelf::NumberToKijunName(FRegistReferenceNumber));
}

bool TAlbumKoujiStep::OldEditionQuestionDue() const
{
    // Due only for a matched construction that bears the photos' own name, when the old edition
    // has a bookshelf of that name and the question has not been accepted before.
    // OldEditionAccepted writes the same name and number that are read here, which keeps it from
    // being asked again.
    return FRegistKoujiId > 0 && PhotosKoujiName() == FRegistKoujiName &&
           TOldPellaroUtils::SameNameBKSExists(FRegistKoujiName) &&
           !ReadAlertShown(FRegistKoujiName, FRegistReferenceNumber);
}

void TAlbumKoujiStep::OldEditionAccepted() const { WriteAlertShown(FRegistKoujiName, FRegistReferenceNumber, true); }
