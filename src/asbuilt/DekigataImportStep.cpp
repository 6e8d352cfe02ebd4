/*
 * Runs the importer in a job slot and turns its end into either a hook call or a message for the
 * user. Start sets the worker up, Report filters its callbacks and Failed picks the text from the
 * importer's state, not from its exception message. The static text functions depend on nothing
 * but their two flags.
 */
#include "asbuilt/DekigataImportStep.h"

#include "asbuilt/DekigataStepReports.h"
#include "blackboard/PairingStep.h"

const QString TDekigataImportStep::kNoTransferableData =
    QStringLiteral("ファイルブックに転送可能な出来形データがあり\r\nません。Tovelin出来形管理で豆図・規格値・設\r\n"
                   "計値などの出来形データを登録してください。");

QString TDekigataImportStep::StationText(bool blank, bool duplicate)
{
    // Tested first, as either single test would also match and name only half of the problem. With
    // neither flag set the text is empty; Failed does not ask for it then.
    if (blank && duplicate)
        return QStringLiteral("ファイルブック内に同名および未入力の\r\n『測点』があるためモバイルへ転送できません。\r\n"
                              "『測点』を変更してから再度お試しください。");
    if (blank)
        return QStringLiteral("ファイルブック内に未入力の『測点』があるため\r\nモバイルへ転送できません。\r\n"
                              "『測点』を変更してから再度お試しください。");
    if (duplicate)
        return QStringLiteral("ファイルブック内に同名の『測点』があるため\r\nモバイルへ転送できません。\r\n"
                              "『測点』を変更してから再度お試しください。");
    return QString();
}

QString TDekigataImportStep::SymbolText(bool blank, bool duplicate)
{
    if (blank && duplicate)
        return QStringLiteral("ファイルブック内の検測点に同名および未入力の\r\n『記号』があるためモバイルへ転送できません。\r\n"
                              "『記号』を変更してから再度お試しください。");
    if (blank)
        return QStringLiteral("ファイルブック内の検測点に未入力の『記号』が\r\nあるためモバイルへ転送できません。\r\n"
                              "『記号』を変更してから再度お試しください。");
    if (duplicate)
        return QStringLiteral("ファイルブック内の検測点に同名の『記号』が\r\nあるためモバイルへ転送できません。\r\n"
                              "『記号』を変更してから再度お試しください。");
    return QString();
}

TDekigataImportStep::TDekigataImportStep(TDekigataStepReports& reports, QObject* owner, THooks hooks)
    : FReports(reports), FOwner(owner), FHooks(std::move(hooks))
{
}

void TDekigataImportStep::Start(int koujiId, std::vector<std::shared_ptr<TDekigataFileBook>> books)
{
    // When the slot refuses, no hook is called and the books passed in are simply released.
    if (!FImporter.Begin(FReports.View()))
        return;
    auto* worker = new TDekigataDataImporter(FOwner);
    worker->SetConstructionId(koujiId);
    // Only the pointers move: the importer loads the same book objects the caller may still share,
    // so their data is there once Imported runs.
    worker->SetDekigataFileBookArray(std::move(books));
    worker->SetCallback([this](TCustomPellaroCliThread* sender, TPellaroCliCallbackType type, int progress) {
        // A report can still arrive for a worker the slot no longer holds, for example after
        // Close, and must not reach the window.
        if (FImporter.Holds(sender))
            Report(static_cast<TDekigataDataImporter*>(sender), type, progress);
    });
    FImporter.Run(worker, [this](TDekigataDataImporter*) { FHooks.Ended(); });
}

void TDekigataImportStep::Report(TDekigataDataImporter* importer, TPellaroCliCallbackType type, int progress)
{
    // Only a report that ends the job goes on to the switch.
    if (!FReports.Ended(type, progress, QStringLiteral("出来形情報を読み込んでいます...。")))
        return;
    switch (type) {
    case pccFailed: Failed(importer); break;
    case pccAborted: FReports.Message(QStringLiteral("出来形情報の読込は中止されました。")); break;
    case pccFinished: FHooks.Imported(); break;
    default: break;
    }
}

// The order sets the priority. The blank and duplicate flags can be set only after the client call
// succeeded, so they never compete with 201 or 202; stations come before symbols, as in the
// importer's own checks. What remains, such as a missing JSON file, gets the general client
// message.
void TDekigataImportStep::Failed(TDekigataDataImporter* importer)
{
    const int code = importer->ResultCode();
    if (importer->DekigataAlreadyRunning() || importer->PellaroCliNotInstalled())
        FReports.CliFailure(importer, FHooks.Retry, false);
    else if (code == 201 || code == 202)
        FReports.Message(kNoTransferableData);
    else if (importer->HasBlankStationName() || importer->HasDuplicateStationName())
        FReports.Message(StationText(importer->HasBlankStationName(), importer->HasDuplicateStationName()));
    else if (importer->HasBlankSymbolData() || importer->HasDuplicateSymbolData())
        FReports.Message(SymbolText(importer->HasBlankSymbolData(), importer->HasDuplicateSymbolData()));
    else
        FReports.CliFailure(importer, FHooks.Retry, false);
}
