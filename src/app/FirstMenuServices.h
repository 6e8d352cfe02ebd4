#pragma once
// The collaborators of the first menu: the update check, the server notices, the
// tablet devices, the album product and the wizards. Each is a small interface, so the
// menu's decisions are tested with stand-ins and the real pieces plug in without
// changing them. Every callback arrives on the main thread, after the call that
// started the work has returned.

#include "shell/AppTypes.h"
#include "shell/NoticeRecord.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// The stages an update check reports, in its order.
enum TAppUpdaterCallbackType { auctStarted, auctGetApiInfo, auctDLExe, auctDLTmpls, auctFinished };

// What an ended update check found; the first flag that holds, in this order, decides.
struct TUpdateOutcome {
    bool NetworkErrorRaised = false;
    bool ServerApiErrorRaised = false;
    bool ProxyAuthErrorRaised = false;
    bool Failed = false;
    bool Terminated = false;
    bool NeedUpdateMsgOnly = false;
    bool SkipUpdateApp = false;
    bool NeedUpdateApp = false;
    bool NeedCanNotSkipMsg = false;
    QString UpdaterPath;  // the downloaded installer
};

// One running update check. Destroying it leaves a finished check; Stop ends a
// running one and waits for it at most boundMs.
class IUpdateRun {
public:
    virtual ~IUpdateRun() = default;
    virtual void Stop(int boundMs) = 0;
};

class IUpdateCheck {
public:
    using TProgress = std::function<void(TAppUpdaterCallbackType type, int progress)>;
    using TDone = std::function<void(const TUpdateOutcome& outcome)>;
    virtual ~IUpdateCheck() = default;
    virtual std::unique_ptr<IUpdateRun> Start(TProgress progress, TDone done) = 0;
};

// The unread server notices of this run.
class INoticeSource {
public:
    virtual ~INoticeSource() = default;
    virtual std::optional<TNoticeRecord> NextUnread() = 0;
    virtual void MarkAsRead(const TNoticeRecord& notice) = 0;
};

class ITabletDevices {
public:
    virtual ~ITabletDevices() = default;
    // The device an AutoPlay start named, or empty.
    virtual QString AutoPlayDevice() = 0;
    // Whether the device is a connected tablet.
    virtual bool IsConnectedTablet(const QString& pnpId) = 0;
    // The first connected tablet, or empty.
    virtual QString FirstTablet() = 0;
};

// A construction of the album product as the first menu needs it.
struct TMenuConstruction {
    QString Name;
    int ReferenceNumber = 0;
};

class IAlbumProduct {
public:
    virtual ~IAlbumProduct() = default;
    // Whether the album product reports its as-built module installed; a failure
    // counts as not installed.
    virtual bool DekigataRegistered() = 0;
    // The construction, nullopt when it does not exist; raises the album product's errors.
    virtual std::optional<TMenuConstruction> ReadConstruction(int koujiId) = 0;
    // An installed older version has a bookshelf of that name.
    virtual bool OldSameNameExists(const QString& koujiName) = 0;
    virtual bool AlertShown(const QString& koujiName, int referenceNumber) = 0;
    virtual void SetAlertShown(const QString& koujiName, int referenceNumber) = 0;
    // Starts the album product showing the construction; raises when it cannot.
    virtual void Boot(int koujiId) = 0;
};

// The wizards the menu opens.
enum class TWizardKind { RegistKokuban, CreateDaichou, PrepareMeasurement, CreateChouhyou };

struct TWizardInputs {
    TWizardKind Kind = TWizardKind::RegistKokuban;
    TTargetAppType TargetAppType = tatNone;
    QString DevicePnpId;
    int CommandKoujiId = 0;
    int CommandDocumentId = 0;
    bool SupportNewKokubanColor = false;  // blackboard registration
    bool AcceptDekigataPhoto = false;     // album creation
};

struct TWizardResults {
    bool NeedUpdateConnect = false;
    bool PellaroBooted = false;
    bool Completed = false;
};

// An open wizard.
struct TWizardHandle {
    // A start-up command arrived while it is open.
    std::function<void()> CommandReceived;
    // Closes it (the program ends).
    std::function<void()> Close;
};

class IWizardFactory {
public:
    using TClosed = std::function<void(const TWizardResults&)>;
    virtual ~IWizardFactory() = default;
    // Opens the wizard modally over the hidden menu; closed runs once it has closed
    // (from a queued call). Raises when the wizard cannot be created.
    virtual TWizardHandle Open(const TWizardInputs& inputs, TClosed closed) = 0;
};

struct TFirstMenuServices {
    std::shared_ptr<IUpdateCheck> Updates;
    std::shared_ptr<INoticeSource> Notices;
    std::shared_ptr<ITabletDevices> Devices;
    std::shared_ptr<IAlbumProduct> Album;
    std::shared_ptr<IWizardFactory> Wizards;
};

// Stand-ins that do nothing: a check that finds nothing to update, no notices, no
// tablet, no as-built module. Missing services of a TFirstMenuServices are filled
// with them.
std::shared_ptr<IUpdateCheck> NullUpdateCheck();
std::shared_ptr<INoticeSource> NullNoticeSource();
std::shared_ptr<ITabletDevices> NullTabletDevices();
// The real devices: the AutoPlay start's device and the portable-device layer.
std::shared_ptr<ITabletDevices> SystemTabletDevices();
// The real album product linkage.
std::shared_ptr<IAlbumProduct> SystemAlbumProduct();
