#pragma once
// The worker that delivers the blackboards of one construction to the blackboard app.
//
// It writes the construction ("koujiInfo.xml") and every blackboard ("kokuban/%d.xml",
// numbered from 100001) with its pasted image ("kokuban/mamezu/%d.jpg") and the
// templates used ("kokubanTmpl/<version>/<type>") into a data folder "kokuban_<time>"
// of a work folder "KE_<time>" in the per-user "Temp" folder, zips the work folder
// with the package password into "KE_<time>.kip", and then either uploads the package
// to every chosen installation through the cloud, or, for a partner system, wraps it
// with the field list "kokubanFields.xml" into a ".wzb" file that the owner saves.
// The work folder, the ".kip" and the ".wzb" never outlive the run.
//
// The blackboards come as a flat list (grid editor) or hung on the nodes of the
// photo-organisation tree (tree editor, TKokubanNodeData among each node's data).
// Either way the exporter copies what it needs when they are handed over (TKokubanCopy):
// the window that started it may change or free its blackboards and tree at once.
// Results are plain values, complete when the last report (kectFinished, kectAborted,
// kectFailed) runs.

#include "album/KoujiMasterItem.h"
#include "blackboard/KokubanCopy.h"
#include "blackboard/KokubanData.h"
#include "blackboard/KokubanTypes.h"
#include "blackboard/PairingInfo.h"
#include "platform/Exception.h"
#include "shell/Worker.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

enum TIPadKokubanExporterCallbackType {
    kectStarted,
    kectDataInterim,    // blackboard files written, percent
    kectCheckSize,      // work-space check: 0 before, 100 after
    kectZipInterim,     // zip percent
    kectUploadInterim,  // upload percent over all installations
    kectFinished,
    kectAborted,
    kectFailed,
};

// What a run ended with; read in the last report or the termination report.
struct TIPadKokubanExporterResult {
    int UploadedCount = 0;
    QStringList NeedUpdateSerialIds;
    bool Failed = false;
    QString FailedClassName;
    QString FailedMessage;
    bool ServerAPIErrorRaised = false;
    bool NetworkErrorRaised = false;
    bool DiskFreeSpaceErrorRaised = false;
    bool DiskWorkSpaceErrorRaised = false;
};

class TIPadKokubanExporter : public TWorker {
public:
    TC_DECLARE_EXCEPTION(EExporterError, Exception);
    TC_DECLARE_EXCEPTION(EServerAPIError, EExporterError);
    TC_DECLARE_EXCEPTION(ENetworkError, EExporterError);
    TC_DECLARE_EXCEPTION(EDiskFreeSpaceError, EExporterError);
    TC_DECLARE_EXCEPTION(EDiskWorkSpaceError, EExporterError);

    // Runs on the main thread while the worker waits for it.
    using TIPadKokubanExporterCallback =
        std::function<void(TIPadKokubanExporter* Sender, TIPadKokubanExporterCallbackType CallbackType, int Progress)>;
    // Runs on the main thread while the worker waits: saves the ".wzb" file at Path
    // where the user wants it and sets Copied.
    using TIPadKokubanExporterWzbCallback =
        std::function<void(TIPadKokubanExporter* Sender, const QString& Path, bool& Copied)>;
    // The cloud is out of reach and the HTTP client waits to retry: runs on the main
    // thread while the worker waits, right before each pause, with the retry that
    // follows (1 to 4) and the progress last reported.
    using TIPadKokubanExporterRetryCallback =
        std::function<void(TIPadKokubanExporter* Sender, int ARetry, int AProgress)>;
    // Bytes available to the user on the volume of Path; -1 when it cannot be read.
    using TFreeSpaceSource = std::function<qint64(const QString& Path)>;

    // Space that must stay free on the volume of the work folder.
    static constexpr qint64 MinFreeSpace = 524288000;
    // Number of the first blackboard file.
    static constexpr int FirstKokubanNumber = 100001;
    // The password of every ".kip" package.
    static QString KipPassword() { return QStringLiteral("Rk4=Tm8!wQ%z2"); }

    explicit TIPadKokubanExporter(QObject* owner);
    ~TIPadKokubanExporter() override;

    // Inputs, set before Start().
    const QString& DeviceSerial() const { return FDeviceSerial; }
    void SetDeviceSerial(const QString& value) { FDeviceSerial = value; }
    int KoujiId() const { return FKoujiId; }
    void SetKoujiId(int value) { FKoujiId = value; }
    const QString& KoujiName() const { return FKoujiName; }
    void SetKoujiName(const QString& value) { FKoujiName = value; }
    const QString& CompanyName() const { return FCompanyName; }
    void SetCompanyName(const QString& value) { FCompanyName = value; }
    int ReferenceNumber() const { return FReferenceNumber; }
    void SetReferenceNumber(int value) { FReferenceNumber = value; }
    bool TCIMUse() const { return FTCIMUse; }
    void SetTCIMUse(bool value) { FTCIMUse = value; }
    bool SelectedOrganizeInfoOnly() const { return FSelectedOrganizeInfoOnly; }
    void SetSelectedOrganizeInfoOnly(bool value) { FSelectedOrganizeInfoOnly = value; }
    const TPairingInfoArray& PairingInfos() const { return FPairingInfos; }
    void SetPairingInfos(const TPairingInfoArray& value) { FPairingInfos = value; }
    void SetCallback(const TIPadKokubanExporterCallback& value) { FCallback = value; }
    void SetOnWzbFileCreated(const TIPadKokubanExporterWzbCallback& value) { FWzbCallback = value; }
    void SetRetryCallback(const TIPadKokubanExporterRetryCallback& value) { FRetryCallback = value; }
    // Replaces the free-space reading (the volume's space by default).
    void SetFreeSpaceSource(const TFreeSpaceSource& value) { FFreeSpaceSource = value; }

    // The organisation tree whose nodes hold the blackboards: the exporter keeps a copy
    // of the tree (names, kinds, selection) with copies of its blackboards.
    void SetKokubanDatasCals(const TKoujiMasterItem* AKoujiMasterRoot);
    // The flat list, in its order: the exporter keeps copies of its blackboards.
    void SetKokubanDatasNormal(const std::vector<const TKokubanData*>& AKokubanDatas);
    void SetKokubanDatasNormal(const std::vector<std::unique_ptr<TKokubanData>>& AKokubanDatas);

    // State during the run.
    bool IsCalsMode() const { return FIsCalsMode; }

    // Results.
    TIPadKokubanExporterResult Result() const { return FResult; }
    int UploadedCount() const { return FResult.UploadedCount; }
    QStringList NeedUpdateSerialIds() const { return FResult.NeedUpdateSerialIds; }
    bool HasNeedUpdateSerialIds() const { return !FResult.NeedUpdateSerialIds.isEmpty(); }
    QString NeedUpdateSerialIdsText() const;
    QString FailedClassName() const { return FResult.FailedClassName; }
    QString FailedMessage() const { return FResult.FailedMessage; }
    bool SerevrAPIErrorRaised() const { return FResult.ServerAPIErrorRaised; }
    bool NetworkErrorRaised() const { return FResult.NetworkErrorRaised; }
    bool DiskFreeSpaceErrorRaised() const { return FResult.DiskFreeSpaceErrorRaised; }
    bool DiskWorkSpaceErrorRaised() const { return FResult.DiskWorkSpaceErrorRaised; }

    // The MD5 digest of the file's bytes, Base64 (24 characters); empty without the file.
    static QString GetMD5Hash(const QString& AFilePath);

protected:
    void Execute() override;
    QString LogTag() const override { return QStringLiteral("TIPadKokubanExporter"); }

private:
    void Run();
    // The first failure of the run: its class name, message and kind.
    void RecordFailure(std::exception_ptr error);
    // Terminated by the owner, or ended by the owner's refusal of the ".wzb".
    bool Stopped() const { return Terminated() || FSelfAborted; }
    void DoCallback(TIPadKokubanExporterCallbackType type, int progress);

    void MakeDummyKoujiMaster();
    void WriteKoujiInfoXml();
    int ExportKokubanList();
    int ExportKokubanTree();
    void ForceKokubanDirs();
    QString CopyMamezuFile(const TKokubanCopy& item, int number);
    void WriteKokubanXml(const TKokubanCopy& item, int number, const TKoujiMasterItem* node,
                         const QString& mamezuName);
    void CopyKokubanTmpls(int kokubanType);
    void CollectTCIMTitles(int kokubanType);
    // Bytes available on the volume of path; raises when they cannot be read.
    qint64 ReadFreeSpace(const QString& path) const;
    void CheckDiskFreeSpace(const QString& path);
    void CheckDiskWorkSpace(const QString& path);
    QString KokubanDir() const;
    QString MamezuDir() const;
    // Zips srcDir into zipPath and moves it to targetPath ("kip" or "wzb" in the
    // messages); empty when the run was stopped meanwhile.
    QString ZipFolder(const QString& srcDir, const QString& zipPath, const QString& password,
                      const QString& targetPath, const QString& kind);
    QString CreateKipFile();
    QString CreateWzbFile(const QString& kipPath);
    void WriteKokubanFieldsXml(const QString& path);
    void HandOverWzbFile(const QString& wzbPath);
    void UploadKipToTargets(const QString& kipPath, int kokubanCount);

    // Inputs.
    QString FDeviceSerial;
    int FKoujiId = 0;
    QString FKoujiName;
    QString FCompanyName;
    int FReferenceNumber = 0;
    bool FTCIMUse = false;
    bool FSelectedOrganizeInfoOnly = false;
    TPairingInfoArray FPairingInfos;
    std::unique_ptr<TKoujiMasterItem> FKoujiMasterRoot;  // the copied tree, or none
    std::vector<std::unique_ptr<TKokubanCopy>> FKokubanDatas;  // null where an entry has no blackboard
    TIPadKokubanExporterCallback FCallback;
    TIPadKokubanExporterWzbCallback FWzbCallback;
    TIPadKokubanExporterRetryCallback FRetryCallback;
    TFreeSpaceSource FFreeSpaceSource;

    // State of the run.
    bool FIsCalsMode = false;
    bool FSelfAborted = false;
    int FCallbackProgress = 0;  // the progress last reported
    QStringList FTCIMTitles;
    QSet<int> FCopiedTmplTypes;
    std::unique_ptr<TKoujiMasterItem> FDummyKoujiMasterRoot;
    TKoujiMasterItem* FDummyKoujiMasterItem = nullptr;
    QString FWorkDir;
    QString FDataDir;

    TIPadKokubanExporterResult FResult;
};
