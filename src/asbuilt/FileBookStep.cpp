/*
 * Fetches the file books of one construction and keeps them in FBooks, where the wizard's later
 * pages mark them. Start runs the import through the job slot, Report moves the finished list into
 * FBooks, and the setters then work on the books marked as selected. Selected is the choice on the
 * page, while registered marks what a transfer sends, so most setters read the first and write the
 * second.
 */
#include "asbuilt/FileBookStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/PDFCreator.h"
#include "blackboard/PairingStep.h"

const QString TFileBookStep::kNoTransferData = QStringLiteral("転送するデータがありません。");

TFileBookStep::TFileBookStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TFileBookStep::Start(int koujiId)
{
    if (!FImporter.Begin(FReports.View()))
        return;
    // Clearing follows a successful Begin, so a refused start keeps the current list, while a
    // failed or aborted import leaves it empty.
    FBooks.clear();
    auto* worker = new TDekigataArchiveImporter(FOwner);
    worker->SetConstructionId(koujiId);
    worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
        if (FImporter.Holds(sender))
            Report(sender, type, progress);
    });
    FImporter.Run(worker, [this](TDekigataArchiveImporter*) { FHooks.Ended(); });
}

void TFileBookStep::Report(TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress)
{
    if (!FReports.Ended(type, progress, QStringLiteral("データを取得しています...")))
        return;
    switch (type) {
    // The false leaves the codes 0 and 200 out of the error text.
    case pccFailed: FReports.CliFailure(sender, FHooks.Retry, false); break;
    case pccAborted: FReports.Message(QStringLiteral("データの取得は中止されました。")); break;
    case pccFinished:
        // The books are taken while the slot still holds the job; Report is reached only after
        // Holds has accepted the sender.
        FBooks = FImporter.Job()->ReleaseDekigataFileBooks();
        // An empty result counts as a finished job but not as a step forward: Listed is not
        // called.
        if (FBooks.empty())
            FReports.Message(kNoTransferData);
        else
            FHooks.Listed();
        break;
    default: break;
    }
}

// The raw pointers are borrowed from FBooks, and the next Start gives up the shares behind them.
std::vector<TDekigataFileBook*> TFileBookStep::Pointers() const
{
    std::vector<TDekigataFileBook*> books;
    for (const auto& book : FBooks)
        books.push_back(book.get());
    return books;
}

std::vector<TDekigataFileBook*> TFileBookStep::Registed() const
{
    std::vector<TDekigataFileBook*> books;
    for (const auto& book : FBooks)
        if (book->Registed())
            books.push_back(book.get());
    return books;
}

// Hands out shares, so these books survive a later Start.
TFileBookStep::TBooks TFileBookStep::Selected() const
{
    TBooks books;
    for (const auto& book : FBooks)
        if (book->Selected())
            books.push_back(book);
    return books;
}

void TFileBookStep::ClearChoices()
{
    for (const auto& book : FBooks) {
        book->SetSelected(false);
        book->SetRegisted(false);
    }
}

void TFileBookStep::RegistSelectedOnly()
{
    // Writes both ways: a book registered earlier but not selected now loses its registration.
    for (const auto& book : FBooks)
        book->SetRegisted(book->Selected());
}

void TFileBookStep::ReleaseRegisted()
{
    for (const auto& book : FBooks)
        book->SetRegisted(false);
}

void TFileBookStep::SetKokuban(int type, TKokubanColor color, bool regist)
{
    for (const auto& book : FBooks)
        if (book->Selected()) {
            book->SetKokubanType(type);
            book->SetKokubanColor(color);
            // With regist false an earlier registration stays as it is, because the flag is never
            // cleared here.
            if (regist)
                book->SetRegisted(true);
        }
}

bool TFileBookStep::TakeOrganizeInfo(const TKoujiMasterItem* root)
{
    TKoujiMasterItemArray leaves;
    // A null root leaves the list empty and so ends in the message for no selection.
    if (root)
        root->ListupSelectedLeaves(leaves, true);
    if (leaves.size() > 1) {
        FReports.Message(QStringLiteral("複数の写真整理情報は選択できません。"));
        return false;
    }
    if (leaves.empty()) {
        FReports.Message(QStringLiteral("写真整理情報が選択されていません。"));
        return false;
    }
    // Exactly one leaf is left at this point, and every selected book gets the same texts from it.
    const TKoujiMasterInfoArray infos = GetKoujiMasterKindTexts(leaves.front());
    for (const auto& book : FBooks)
        if (book->Selected()) {
            book->SetOrganizeInfos(infos);
            book->SetRegisted(true);
        }
    return true;
}

std::vector<const TKokubanDataItem*> TFileBookStep::PdfItems(const std::vector<TDekigataFileBook*>& books)
{
    std::vector<const TKokubanDataItem*> items;
    for (TDekigataFileBook* book : books) {
        if (!book || !book->Registed() || !book->Selected())
            continue;
        // With three places to a page, a book of 4 blackboards is followed by two null entries,
        // making 6. A book without blackboards adds nothing, since the count is already a
        // multiple.
        for (const TKokubanDataItem* item : book->GetAllKokubanDataItem())
            items.push_back(item);
        // Each book starts on a new page.
        while (items.size() % TPDFCreator::KokubanPerPage != 0)
            items.push_back(nullptr);
    }
    return items;
}
