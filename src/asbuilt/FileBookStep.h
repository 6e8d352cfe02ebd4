#pragma once
// The file books of the album construction the measurement wizard sends from: the
// archive import that lists them through the as-built client (under the window's job
// semaphore), and the choices the later pages record on them (selected, registered,
// blackboard template and colour, photo-organisation item).

#include "asbuilt/DekigataArchiveImporter.h"
#include "shell/JobSlot.h"
#include "blackboard/DekigataFileBook.h"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class TDekigataStepReports;

class TFileBookStep {
public:
    using TBooks = std::vector<std::shared_ptr<TDekigataFileBook>>;
    struct THooks {
        // The construction's books are listed (at least one): the wizard goes on.
        std::function<void()> Listed;
        // The already-running question was answered yes.
        std::function<void()> Retry;
        // The import has ended and let go of the job semaphore.
        std::function<void()> Ended;
    };

    static const QString kNoTransferData;

    // The workers are children of owner.
    TFileBookStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TDekigataArchiveImporter* Importer() const { return FImporter.Job(); }
    // Lists the books of the construction; the books held are freed first. Nothing while
    // an import runs or the job semaphore is taken.
    void Start(int koujiId);
    // The window closes: the import stops and its reports are ignored.
    void Close() { FImporter.Close(); }

    const TBooks& Books() const { return FBooks; }
    std::vector<TDekigataFileBook*> Pointers() const;
    std::vector<TDekigataFileBook*> Registed() const;
    TBooks Selected() const;

    // A transfer type was chosen: no book is selected or registered.
    void ClearChoices();
    // A data transfer sends exactly the books chosen on its page.
    void RegistSelectedOnly();
    // A data transfer that did not arrive leaves its books free to be chosen again.
    void ReleaseRegisted();
    // The blackboard preview was accepted: the selected books take the template and
    // colour, and are registered when regist.
    void SetKokuban(int type, TKokubanColor color, bool regist);
    // Next on the organise-item page: the one selected leaf of the tree goes to the
    // selected books, which are registered; false (after its message) when none or more
    // than one is selected.
    bool TakeOrganizeInfo(const TKoujiMasterItem* root);

    // The blackboards of the PDF: every registered and selected book's, each book
    // padded with empty places to a multiple of 3 so that it starts a new page.
    static std::vector<const TKokubanDataItem*> PdfItems(const std::vector<TDekigataFileBook*>& books);

private:
    void Report(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress);

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    TBooks FBooks;
    TJobSlot<TDekigataArchiveImporter> FImporter;
};
