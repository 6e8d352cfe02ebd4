#pragma once
// The as-built constructions the cloud holds for one tablet installation, as the report
// wizard lists them (under the window's job semaphore) and lets the user choose one:
// the list, newest first, the row chosen on the page and the construction taken by
// Next. The chosen construction belongs to the list and is forgotten with it.

#include "asbuilt/CloudKoujiListGetter.h"
#include "shell/JobSlot.h"
#include "blackboard/PairingInfo.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class TDekigataStepReports;

class TCloudKoujiListStep {
public:
    struct THooks {
        // The list holds at least one construction: the wizard shows it.
        std::function<void()> Listed;
        // The communication retry was answered yes.
        std::function<void()> Retry;
    };
    // What Next on the page took.
    enum TTaken { ctNone, ctSame, ctOther };

    // The workers are children of owner.
    TCloudKoujiListStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TCloudKoujiListGetter* Getter() const { return FGetter.Job(); }
    // Forgets the list, then lists the constructions of the first installation; nothing
    // more without one, while a listing runs or while the job semaphore is taken.
    void Start(const TPairingInfoArray& infos);
    // The window closes: the listing stops and its reports are ignored.
    void Close() { FGetter.Close(); }

    std::vector<TDekigataCloudKouji*> CloudKoujis() const;
    const TDekigataCloudKoujiPtr& Chosen() const { return FChosen; }
    TDekigataCloudKouji* PageChoice() const { return FPageChoice; }
    // The page is entered with the chosen construction.
    void EnterPage() { FPageChoice = FChosen.get(); }
    // A row of the page (one of the list, else none); whether one is chosen.
    bool PageSelected(TDekigataCloudKouji* kouji);
    // Next: the row chosen becomes the chosen construction.
    TTaken TakePageChoice();

private:
    void Release();
    void Report(TCloudKoujiListGetter* getter, TCloudKoujiCallbackType type, int progress);
    TDekigataCloudKoujiList::const_iterator Find(const TDekigataCloudKouji* kouji) const;

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    TDekigataCloudKoujiList FList;
    TDekigataCloudKoujiPtr FChosen;
    // The row chosen on the page, one of FList.
    TDekigataCloudKouji* FPageChoice = nullptr;
    TJobSlot<TCloudKoujiListGetter> FGetter;
};
