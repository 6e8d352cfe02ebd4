#pragma once
// The worker that brings one of the cloud's as-built packages home: it downloads the
// package (DekigataData.zip) into a work folder "Dekigata/Work/<yyyymmdd_hhnnss_zzz>-<pid>"
// (progress 0-50), extracts it with the package password into
// "Dekigata/Data/<yyyymmdd_hhnnss_zzz>(CloudKouji)" (50-90) and loads its
// DekigataData.json into the cloud construction. The work folder goes when the job
// ends (so the zip is not synced to the disk; the extracted files are); the data folder
// stays (the next start of the program empties the as-built data folder), unless the
// job failed, when nothing of it is left.
//
// The cloud construction is shared with the wizard, which does not touch it while the
// job runs; the construction fills itself under its own lock.

#include "asbuilt/CloudKoujiListGetter.h"
#include "asbuilt/CustomCloudKoujiThread.h"
#include "platform/Exception.h"

#include <QString>

class TCloudKoujiDownloader : public TCustomCloudKoujiThread {
public:
    TC_DECLARE_EXCEPTION(EInnerError, Exception);
    // The download itself failed (network, a status other than 2xx, a stopped transfer).
    TC_DECLARE_EXCEPTION(ENetworkError, EInnerError);

    explicit TCloudKoujiDownloader(QObject* owner);
    ~TCloudKoujiDownloader() override;

    const TDekigataCloudKoujiPtr& CloudKouji() const { return FCloudKouji; }
    void SetCloudKouji(const TDekigataCloudKoujiPtr& value) { FCloudKouji = value; }

    bool NetworkErrorRaised() const { return FNetworkErrorRaised; }
    // The folder the package was extracted into; empty before.
    const QString& DataDir() const { return FDataDir; }

protected:
    void DoExecute() override;
    QString LogTag() const override { return QStringLiteral("TCloudKoujiDownloader"); }

private:
    void Run();
    void SetStage(int base, int range);
    void StageProgress(int progress);
    void DownloadZip(const QString& zipPath);
    void ExtractToDataDir(const QString& zipPath);

    TDekigataCloudKoujiPtr FCloudKouji;
    bool FNetworkErrorRaised = false;
    int FProgressBase = 0;
    int FProgressRange = 100;
    int FPreProgress = 0;
    QString FWorkDir;
    QString FDataDir;
};
