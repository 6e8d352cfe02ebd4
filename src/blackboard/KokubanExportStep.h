#pragma once
// The export of the blackboard registration wizard: the construction recorded for the
// chosen installations, the package exporter with its progress, the save of the
// partner-system file, and what each end of the export leads to.

#include "blackboard/IPadKokubanExporter.h"
#include "blackboard/KokubanData.h"
#include "blackboard/PairingInfo.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class IRegistStepView;
class TKokubanStepReports;
class TKoujiMasterItem;
class TKoujiStep;

class TKokubanExportStep {
public:
    enum TEnd { keFailed, keAborted, keFinished };
    struct THooks {
        // The answers to the communication retry.
        std::function<void()> Retry;
        std::function<void()> RetryDeclined;
        // The export ended in failure (ErrorMessage), was stopped, or finished (after
        // the notice of tablet apps to update, when there is one).
        std::function<void(TEnd end)> Ended;
    };
    // What is exported: the blackboards hang on the tree when there is one, else they
    // are the collected ones.
    struct TInputs {
        const TKoujiStep& Kouji;
        const TKoujiMasterItem* Tree = nullptr;
        bool TreeIsPellaroMaster = false;
        const std::vector<std::unique_ptr<TKokubanData>>& KokubanDataList;
        bool TCIMUse = false;
        const TPairingInfoArray& PairingInfos;
    };

    TKokubanExportStep(IRegistStepView& view, TKokubanStepReports& reports, QObject* owner, THooks hooks);

    TIPadKokubanExporter* Exporter() const { return FExporter; }
    const QString& ErrorMessage() const { return FErrorMessage; }
    void SetErrorMessage(const QString& text) { FErrorMessage = text; }

    // Nothing while an export runs or the window's job semaphore is taken.
    void Start(const TInputs& inputs);
    // The window closes: the export stops and its end is no longer reported.
    void Close();

    // The folder the save of the partner-system file starts in: the last one saved to
    // in this process, the desktop at first.
    static QString WzbFolder();
    static void ResetFolder();

private:
    void Progress(TIPadKokubanExporterCallbackType type, int progress);
    // The HTTP client waits to retry: the overlay says that it reconnects until the next
    // progress gives it the phase's title back.
    void Retrying(int retry, int progress);
    void WzbFileCreated(const QString& path, bool& copied);
    void Terminated(TIPadKokubanExporter* exporter);

    IRegistStepView& FView;
    TKokubanStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    QString FErrorMessage;
    QPointer<TIPadKokubanExporter> FExporter;
    TIPadKokubanExporterCallbackType FPreCallbackType = kectStarted;
    QString FTitle;         // the title of the phase shown
    bool FRetried = false;  // the overlay says that it reconnects
};
