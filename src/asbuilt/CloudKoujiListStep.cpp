/*
 * Holds the list from the cloud and two marks in it: a raw pointer to the row on the page and a
 * share of the construction taken by Next. Start drops all three and runs a worker; Report stores
 * and sorts its result or tells why there is none. PageSelected and TakePageChoice then move a row
 * from the page to the choice, both going through Find so that only a member of the current list
 * is accepted.
 */
#include "asbuilt/CloudKoujiListStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/PairingStep.h"

#include <algorithm>

TCloudKoujiListStep::TCloudKoujiListStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TCloudKoujiListStep::Release()
{
    // The chosen construction belongs to the list: it is forgotten with it, so a
    // construction of an earlier list is never compared with or used again.
    FPageChoice = nullptr;
    FChosen.reset();
    FList.clear();
}

void TCloudKoujiListStep::Start(const TPairingInfoArray& infos)
{
    // Done before the early return, so the old list is gone even when no new listing can start.
    Release();
    if (infos.isEmpty() || !FGetter.Begin(FReports.View()))
        return;
    auto* worker = new TCloudKoujiListGetter(FOwner);
    worker->SetSerialId(infos.first()->SerialId());
    worker->SetCallback([this](TCustomCloudKoujiThread* sender, TCloudKoujiCallbackType type, int progress) {
        // A report from a worker the slot no longer holds is dropped.
        if (FGetter.Holds(sender))
            Report(static_cast<TCloudKoujiListGetter*>(sender), type, progress);
    });
    FGetter.Run(worker, [this](TCloudKoujiListGetter*) { FReports.View().EndJob(); });
}

void TCloudKoujiListStep::Report(TCloudKoujiListGetter* getter, TCloudKoujiCallbackType type, int progress)
{
    if (!FReports.Ended(getter, type, progress, QStringLiteral("工事情報を取得しています...")))
        return;
    // The last report: the job is released before any question, so a retry starts a
    // new one.
    FGetter.Release();
    FReports.View().EndJob();
    if (type == ckctFailed) {
        switch (getter->ResultKind()) {
        case clrkNetworkError:
            FReports.Ask(TPairingStep::kCommunicationRetry, [this](bool yes) {
                if (yes)
                    FHooks.Retry();
            });
            break;
        case clrkServiceRefused:
            FReports.Message(QStringLiteral("工事情報の取得に失敗しました。\r\n(code=%1)").arg(getter->ResultCode()));
            break;
        default: FReports.Message(QStringLiteral("出来形データの取得に失敗しました。")); break;
        }
    } else if (type == ckctAborted) {
        FReports.Message(QStringLiteral("工事情報の取得は中止されました。"));
    } else {
        FList = getter->ReleaseAllKouji();
        // The sort is stable, so constructions the comparer ranks equal keep the order of the
        // cloud's answer.
        std::stable_sort(FList.begin(), FList.end(), [](const TDekigataCloudKoujiPtr& a, const TDekigataCloudKoujiPtr& b) {
            return TDekigataCloudKoujiInsertDTComparer()(a.get(), b.get());
        });
        if (FList.empty())
            FReports.Message(QStringLiteral("工事情報が登録されていません。"));
        else
            FHooks.Listed();
    }
}

std::vector<TDekigataCloudKouji*> TCloudKoujiListStep::CloudKoujis() const
{
    std::vector<TDekigataCloudKouji*> koujis;
    for (const TDekigataCloudKoujiPtr& kouji : FList)
        koujis.push_back(kouji.get());
    return koujis;
}

TDekigataCloudKoujiList::const_iterator TCloudKoujiListStep::Find(const TDekigataCloudKouji* kouji) const
{
    // Compares addresses only and never looks into kouji; null matches nothing.
    return std::find_if(FList.begin(), FList.end(), [&](const TDekigataCloudKoujiPtr& k) { return k.get() == kouji; });
}

bool TCloudKoujiListStep::PageSelected(TDekigataCloudKouji* kouji)
{
    FPageChoice = Find(kouji) != FList.end() ? kouji : nullptr;
    return FPageChoice != nullptr;
}

TCloudKoujiListStep::TTaken TCloudKoujiListStep::TakePageChoice()
{
    if (!FPageChoice)
        return ctNone;
    const auto chosen = Find(FPageChoice);
    if (chosen == FList.end())
        return ctNone;
    // Telling the same construction apart lets the controller keep the album construction already
    // found for it; it resets that only on ctOther.
    if (*chosen == FChosen)
        return ctSame;
    FChosen = *chosen;
    return ctOther;
}
