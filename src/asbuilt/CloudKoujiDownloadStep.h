#pragma once
// The download of the chosen cloud construction, as the report wizard runs it (under
// the window's job semaphore): its progress and the message of its end. The job holds
// its own share of the construction it fills.

#include "asbuilt/CloudKoujiDownloader.h"
#include "shell/JobSlot.h"

#include <QObject>
#include <functional>

class TDekigataStepReports;

class TCloudKoujiDownloadStep {
public:
    struct THooks {
        // The construction was downloaded with at least one document.
        std::function<void()> Downloaded;
        // The communication retry was answered yes.
        std::function<void()> Retry;
    };

    // The workers are children of owner.
    TCloudKoujiDownloadStep(TDekigataStepReports& reports, QObject* owner, THooks hooks);

    TCloudKoujiDownloader* Downloader() const { return FDownloader.Job(); }
    // Nothing without a construction, while a download runs or while the job semaphore
    // is taken.
    void Start(const TDekigataCloudKoujiPtr& kouji);
    // The window closes: the download stops and its reports are ignored.
    void Close() { FDownloader.Close(); }

private:
    void Report(TCloudKoujiDownloader* downloader, TCloudKoujiCallbackType type, int progress);

    TDekigataStepReports& FReports;
    QObject* FOwner;
    THooks FHooks;
    TJobSlot<TCloudKoujiDownloader> FDownloader;
};
