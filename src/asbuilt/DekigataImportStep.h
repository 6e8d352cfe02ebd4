#pragma once
// The reading of the chosen file books' as-built data through the as-built client, as
// the measurement wizard runs it (under the window's job semaphore), with the messages
// of its failures: no data to transfer, blank or duplicate stations and symbols.

#include "asbuilt/DekigataDataImporter.h"
#include "shell/JobSlot.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class TDekigataStepReports;
class TDekigataFileBook;

class TDekigataImportStep {
public:
    struct THooks {
        // The data of every book was read: the wizard goes on.
        std::function<void()> Imported;
        // The already-running question was answered yes.
        std::function<void()> Retry;
        // The import has ended and let go of the job semaphore.
        std::function<void()> Ended;
    };

    static const QString kNoTransferableData;
    static QString StationText(bool blank, bool duplicate);
    static QString SymbolText(bool blank, bool duplicate);

    // The workers are children of owner.
    TDekigataImportStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TDekigataDataImporter* Importer() const { return FImporter.Job(); }
    // Reads the books of the album construction koujiId; nothing while an import runs or
    // the job semaphore is taken.
    void Start(int koujiId, std::vector<std::shared_ptr<TDekigataFileBook>> books);
    // The window closes: the import stops and its reports are ignored.
    void Close() { FImporter.Close(); }

private:
    void Report(TDekigataDataImporter* importer, TPellaroCliCallbackType type, int progress);
    void Failed(TDekigataDataImporter* importer);

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    TJobSlot<TDekigataDataImporter> FImporter;
};
