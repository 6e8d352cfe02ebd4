#include "app/FirstMenuServices.h"

#include "album/OldPellaroBookShelf.h"
#include "album/KoujiRegistValues.h"
#include "album/P2019.h"
#include "album/PellaroBookShelf.h"
#include "photo/WPDStorage.h"
#include "shell/BootParams.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// A check that finds nothing: it ends from a queued call with the empty outcome.
class TNullUpdateRun : public IUpdateRun {
public:
    // The queued call keeps its own reference to the flag, not to this object, so it can still
    // read the flag after the run has been destroyed. Queuing also lets Start return the run
    // before done is called.
    explicit TNullUpdateRun(IUpdateCheck::TDone done) : FStopped(std::make_shared<bool>(false))
    {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [stopped = FStopped, done = std::move(done)] {
                // Stopping or destroying the run before the event loop gets here suppresses done
                // altogether.
                if (!*stopped && done)
                    done(TUpdateOutcome());
            },
            Qt::QueuedConnection);
    }
    ~TNullUpdateRun() override { *FStopped = true; }
    void Stop(int) override { *FStopped = true; }

private:
    std::shared_ptr<bool> FStopped;
};

class TNullUpdateCheck : public IUpdateCheck {
public:
    // The progress callback is dropped: this check reports no stages, only its end.
    std::unique_ptr<IUpdateRun> Start(TProgress, TDone done) override
    {
        return std::make_unique<TNullUpdateRun>(std::move(done));
    }
};

class TNullNoticeSource : public INoticeSource {
public:
    std::optional<TNoticeRecord> NextUnread() override { return std::nullopt; }
    void MarkAsRead(const TNoticeRecord&) override {}
};

class TNullTabletDevices : public ITabletDevices {
public:
    QString AutoPlayDevice() override { return QString(); }
    bool IsConnectedTablet(const QString&) override { return false; }
    QString FirstTablet() override { return QString(); }
};

class TSystemTabletDevices : public ITabletDevices {
public:
    QString AutoPlayDevice() override
    {
        TBootParams params;
        params.Initialize();
        return params.DevicePnpId();
    }
    // Only the return value counts here; the details filled into info are discarded.
    bool IsConnectedTablet(const QString& pnpId) override
    {
        TWPDDeviceInfoRec info;
        return GetTabletDeviceInfo(pnpId, info);
    }
    QString FirstTablet() override { return FindTabletDevicePnpId(); }
};

class TSystemAlbumProduct : public IAlbumProduct {
public:
    // The album product installs the command-line client of its as-built module beside
    // its main executable: the module counts as installed when that client is there.
    bool DekigataRegistered() override
    {
        if (!IsPellaroInstalled())
            return false;
        return QFileInfo::exists(QFileInfo(GetPellaroExePath()).dir().filePath(QStringLiteral("PELLAROCLI.exe")));
    }
    std::optional<TMenuConstruction> ReadConstruction(int koujiId) override
    {
        const std::unique_ptr<TPellaroBookShelf> shelf = TPellaroBookShelf::CreateBookShelf(koujiId);
        if (!shelf)
            return std::nullopt;
        // Name and number are taken over into the result before the shelf is released on return.
        return TMenuConstruction{shelf->BookShelfName(), shelf->KijunNo()};
    }
    bool OldSameNameExists(const QString& koujiName) override { return TOldPellaroUtils::SameNameBKSExists(koujiName); }
    bool AlertShown(const QString& koujiName, int referenceNumber) override
    {
        return ReadAlertShown(koujiName, referenceNumber);
    }
    // The flag is only ever set through this interface, never cleared.
    void SetAlertShown(const QString& koujiName, int referenceNumber) override
    {
        WriteAlertShown(koujiName, referenceNumber, true);
    }
    void Boot(int koujiId) override { TP2019::Boot(koujiId); }
};

}  // namespace

std::shared_ptr<IUpdateCheck> NullUpdateCheck() { return std::make_shared<TNullUpdateCheck>(); }
std::shared_ptr<INoticeSource> NullNoticeSource() { return std::make_shared<TNullNoticeSource>(); }
std::shared_ptr<ITabletDevices> NullTabletDevices() { return std::make_shared<TNullTabletDevices>(); }
std::shared_ptr<ITabletDevices> SystemTabletDevices() { return std::make_shared<TSystemTabletDevices>(); }
std::shared_ptr<IAlbumProduct> SystemAlbumProduct() { return std::make_shared<TSystemAlbumProduct>(); }
