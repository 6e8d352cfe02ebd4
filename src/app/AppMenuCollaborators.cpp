#include "app/AppMenuCollaborators.h"

#include "app/AppUpdaterHost.h"
#include "shell/ConnectInfoList.h"

#include <QCoreApplication>
#include <optional>

namespace {

TUpdateOutcome ToOutcome(const TAppUpdaterResult& r)
{
    TUpdateOutcome o;
    o.NetworkErrorRaised = r.NetworkErrorRaised;
    o.ServerApiErrorRaised = r.ServerApiErrorRaised;
    o.ProxyAuthErrorRaised = r.ProxyAuthErrorRaised;
    o.Failed = r.Failed;
    o.Terminated = r.Terminated;
    o.NeedUpdateMsgOnly = r.NeedUpdateMsgOnly;
    o.SkipUpdateApp = r.SkipUpdateApp;
    o.NeedUpdateApp = r.NeedUpdateApp;
    o.NeedCanNotSkipMsg = r.NeedCanNotSkipMsg;
    o.UpdaterPath = r.UpdaterPath;
    return o;
}

// The stages the menu shows; the worker's own end reports (aborted, failed) reach the
// menu as the outcome instead.
std::optional<TAppUpdaterCallbackType> MenuStage(TAppUpdater::TCallbackType type)
{
    switch (type) {
    case TAppUpdater::auctStarted: return auctStarted;
    case TAppUpdater::auctGetApiInfo: return auctGetApiInfo;
    case TAppUpdater::auctDLExe: return auctDLExe;
    case TAppUpdater::auctDLTmpls: return auctDLTmpls;
    case TAppUpdater::auctFinished: return auctFinished;
    default: return std::nullopt;
    }
}

// One check: its own host, so a run that is stopped or destroyed reports nothing more.
class TAppUpdateRun : public IUpdateRun {
public:
    TAppUpdateRun(IUpdateCheck::TProgress progress, IUpdateCheck::TDone done)
    {
        FHost.SetOnProgress([progress](TAppUpdater::TCallbackType type, int value) {
            if (const auto stage = MenuStage(type); stage && progress)
                progress(*stage, value);
        });
        FHost.SetOnDone([done](const TAppUpdaterResult& result) {
            if (done)
                done(ToOutcome(result));
        });
        FHost.Start();
    }
    ~TAppUpdateRun() override { FHost.Terminate(); }
    void Stop(int boundMs) override
    {
        FHost.Terminate();
        FHost.Wait(boundMs);
    }

private:
    TAppUpdaterHost FHost;
};

class TAppUpdateCheck : public IUpdateCheck {
public:
    std::unique_ptr<IUpdateRun> Start(TProgress progress, TDone done) override
    {
        return std::make_unique<TAppUpdateRun>(std::move(progress), std::move(done));
    }
};

// The notices of the last program information reply, as records the notice page
// shows; the item handed out is remembered so that marking it read finds it again.
class TServerNotices : public INoticeSource {
public:
    std::optional<TNoticeRecord> NextUnread() override
    {
        FCurrent = TConnectInfoList::GetNextUnread();
        if (!FCurrent)
            return std::nullopt;
        return FCurrent->ToNoticeRecord();
    }
    void MarkAsRead(const TNoticeRecord&) override
    {
        if (FCurrent)
            TConnectInfoList::MarkAsRead(*FCurrent);
        FCurrent.reset();
    }

private:
    std::optional<TConnectInfoItem> FCurrent;
};

}  // namespace

std::shared_ptr<IUpdateCheck> AppUpdateCheck() { return std::make_shared<TAppUpdateCheck>(); }
std::shared_ptr<INoticeSource> ServerNotices() { return std::make_shared<TServerNotices>(); }
