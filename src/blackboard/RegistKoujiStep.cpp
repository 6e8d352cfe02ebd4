/*
 * Keeps the chosen construction as a name, a reference number and a company, and a bookshelf id
 * and folder once one is found. Picking a cache entry stores the first three, LookupBookShelf
 * searches by them, so it has to run after the pick, and Check either runs the continuation or
 * reports why the name can't go on.
 */
#include "blackboard/RegistKoujiStep.h"

#include "blackboard/KokubanStepReports.h"
#include "blackboard/MaxCountChecker.h"
#include "shell/BusyCursor.h"

#include <algorithm>

TRegistKoujiStep::TRegistKoujiStep(IPairingStepView& view, TKokubanStepReports& reports)
    : TKoujiStep(view), FReports(reports)
{
}

bool TRegistKoujiStep::TakeCommandKouji()
{
    if (!TakeCommandBookShelf())
        return false;
    FUsePellaroKouji = true;
    return true;
}

void TRegistKoujiStep::KoujiCacheSelected(const TKoujiCacheItem* item)
{
    // Drops the bookshelf of an earlier choice, so that its id and folder can't be paired with the
    // new name.
    FKoujiId = 0;
    FBookShelfDirectory.clear();
    FKoujiName = item ? item->KoujiName() : QString();
    FCalsReferenceNumber = item ? item->ReferenceNumber() : 0;
    FCompanyName = item ? item->CompanyName() : QString();
    FView.SetNextEnabled(!FKoujiName.isEmpty());
}

TKoujiCacheItemList TRegistKoujiStep::KoujiCacheItems() const
{
    TKoujiCacheItemList items;
    KoujiCache()->ListupKouji(QString(), items);
    const TPellaroKijunGroups groups = KijunGroups();
    std::erase_if(items, [&](const TKoujiCacheItem* item) {
        return !groups.count(TPellaroBookShelf::NumberToKijunGroup(item->ReferenceNumber()));
    });
    return items;
}

TKoujiCacheItem* TRegistKoujiStep::SelectedKoujiCacheItem() const
{
    return KoujiCache()->FindKoujiCacheItem(FKoujiName, FCalsReferenceNumber);
}

void TRegistKoujiStep::LookupBookShelf()
{
    TPellaroBookShelfList list;
    {
        TBusyCursor busy;
        // For pkkCals the reference number narrows the search; otherwise the group pkgNormal takes
        // its place.
        if (FKijunKind == pkkCals)
            TPellaroBookShelf::ListupBookShelfByKijunAndName(FCalsReferenceNumber, FKoujiName, list);
        else
            TPellaroBookShelf::ListupBookShelfByGroupAndName(pkgNormal, FKoujiName, list);
    }
    // When several bookshelves match, the first in the list wins.
    if (!list.empty()) {
        FKoujiId = list.front()->KoiujiID();
        FBookShelfDirectory = list.front()->DataFolderPath();
    }
}

void TRegistKoujiStep::Check(std::function<void()> accepted)
{
    if (TPellaroBookShelf::IsOldEizen(FCalsReferenceNumber)) {
        FReports.Message(QStringLiteral("『営繕工事電子納品要領(案)H14.11』は\r\n電子納品機能に対応していません。\r\n"
                                        "【一般工事】で作成してください。"));
        return;
    }
    if (!TMaxCountChecker::CheckCharCount(FKoujiName, TMaxCountChecker::MaxKoujiNameCount)) {
        FReports.Message(QStringLiteral("工事名が127文字以上あるため\r\n工事黒板に取り込むことが出来ません。\r\n"
                                        "Pellaroで工事名称を短く変更してください。"));
        return;
    }
    // Compares the kind as well as the name: choosing "A" as pkkCals while the cache holds a
    // non-CALS "A" leads to the question, whereas a cached "A" of the same kind passes silently.
    const bool cals = FKijunKind == pkkCals;
    TKoujiCacheItemList cached;
    KoujiCache()->ListupKouji(QString(), cached);
    const bool otherKind = std::any_of(cached.begin(), cached.end(), [&](const TKoujiCacheItem* item) {
        return item->KoujiName() == FKoujiName && TPellaroBookShelf::IsCals(item->ReferenceNumber()) != cals;
    });
    if (!otherKind) {
        accepted();
        return;
    }
    const QString text = cals ? QStringLiteral("※同じ名称で一般工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                               "登録できない可能性がございます。")
                              : QStringLiteral("※同じ名称で電子納品工事がすでに\r\n登録されている場合、正常に黒板が\r\n"
                                               "登録できない可能性がございます。");
    // The callback owns the continuation, so it stays valid even if the answer comes after Check
    // has returned; a "no" runs nothing.
    FReports.Ask(text, [accepted = std::move(accepted)](bool yes) {
        if (yes)
            accepted();
    });
}
