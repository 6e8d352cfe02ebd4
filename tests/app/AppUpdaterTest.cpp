#include "app/AppUpdater.h"

#include "album/LogCapture.h"
#include "app/AppInfoReply.h"
#include "app/AppUpdaterHost.h"
#include "blackboard/TmplCaches.h"
#include "blackboard/TmplServer.h"
#include "platform/Registry.h"
#include "shell/AppServices.h"
#include "shell/ConnectInfoList.h"
#include "shell/Json.h"

#include <QPointer>
#include <gtest/gtest.h>
#include <optional>

namespace {

using T = TAppUpdater;
const QString kInfoPath = QStringLiteral("/connect/koujikokuban/getinfo");

// ---- the reply reader ----

TEST(AppInfoReplyTest, ClassifiesFailures)
{
    // The code is looked at before errorCode, so a reply with both is an API error. 12007 counts
    // as a network error, 503 as an inner one. A code given as text is not taken as a code: "500"
    // passes as aiOk. The small negative values pass as well, while -5e9 lies outside the integer
    // range and is an error.
    const struct {
        const char* Text;
        TAppInfoReplyKind Kind;
        const char* Message;
    } cases[] = {
        {"{\"code\":500}", aiApiError, "getInfo failed : API error raised. (code=500)"},
        {"{\"errorCode\":12007}", aiNetworkError, "getInfo failed : Network error raised. (code=12007)"},
        {"{\"errorCode\":503}", aiInnerError, "getInfo failed. (code=503)"},
        {"<html>busy</html>", aiNotJson, "getInfo failed."},
        {"[1]", aiNotJson, "getInfo failed."},
        {"", aiNotJson, "getInfo failed."},
        {"{\"code\":500,\"errorCode\":12007}", aiApiError, "getInfo failed : API error raised. (code=500)"},
        {"{\"code\":\"500\"}", aiOk, ""},
        {"{\"code\":-3,\"errorCode\":-1}", aiOk, ""},
        // Beyond the integer range: no success.
        {"{\"code\":5e9}", aiApiError, "getInfo failed : API error raised. (code=5000000000)"},
        {"{\"code\":-5e9}", aiApiError, "getInfo failed : API error raised. (code=-5000000000)"},
        {"{\"code\":1e300}", aiApiError, "getInfo failed : API error raised. (code=1e+300)"},
        {"{\"code\":200.0}", aiOk, ""},
        {"{}", aiOk, ""},
    };
    for (const auto& c : cases) {
        const TAppInfoReply r = ReadAppInfoReply(QString::fromUtf8(c.Text));
        EXPECT_EQ(r.Kind, c.Kind) << c.Text;
        EXPECT_EQ(r.Message, QString::fromUtf8(c.Message)) << c.Text;
    }
}

TEST(AppInfoReplyTest, ReadsOfferAndCatalogues)
{
    // Among these cases the JSON value false alone turns the setting off; a missing member, null,
    // 0 and the text false leave it on. The member brings its own leading comma, so the empty case
    // is valid JSON too.
    const struct {
        const char* Member;
        bool Enabled;
    } flags[] = {{"", true}, {",\"registry_param_enabled\":null", true}, {",\"registry_param_enabled\":0", true},
                 {",\"registry_param_enabled\":\"false\"", true}, {",\"registry_param_enabled\":false", false}};
    for (const auto& f : flags) {
        const auto r = ReadAppInfoReply(QStringLiteral("{\"connect_info\":{\"has_update\":true%1}}").arg(QLatin1String(f.Member)));
        EXPECT_EQ(r.RegistryParamEnabled, f.Enabled) << f.Member;
        EXPECT_TRUE(r.HasUpdate);
    }
    // has_update asks for a real boolean: the text true is no offer.
    EXPECT_FALSE(ReadAppInfoReply(QStringLiteral("{\"connect_info\":{\"has_update\":\"true\"}}")).HasUpdate);

    const auto r = ReadAppInfoReply(QStringLiteral(
        "{\"code\":200,\"connect_info\":{\"latest_version\":\"2.1.0.0\",\"has_update\":false,\"download_url\":\"https://d/x\"},"
        "\"dekigata_kokuban_info\":{\"template_list_revision\":3,\"template_list\":[{\"id\":7,\"revision\":2,"
        "\"template_url\":\"https://t/7.xml\",\"thumbnail_url\":\"https://t/7.png\"}]},"
        "\"kokuban_info\":{\"template_list_revision\":\"9\",\"template_list\":[5,{\"id\":1.9,\"revision\":\"4\","
        "\"template_url\":3},{}]},\"unknown\":[]}"));
    EXPECT_EQ(r.LatestVersion, QStringLiteral("2.1.0.0"));
    EXPECT_EQ(r.DLExeUrl, QStringLiteral("https://d/x"));
    ASSERT_EQ(r.Catalogues.size(), 2u);
    // Read in the fixed order of the apps, whatever the reply's order.
    const TAppInfoCatalogue& normal = r.Catalogues[0];
    EXPECT_EQ(normal.App, tatNormal);
    // Values of the wrong type fall back instead of failing the reply: the text 9 gives list
    // revision 0, the text 4 gives entry revision 0 and the number 3 gives an empty URL.
    EXPECT_EQ(normal.ListRevision, 0);
    // The bare 5 is dropped, but the empty object counts as an entry, which makes two.
    ASSERT_EQ(normal.Entries.size(), 2u);
    // 1.9 is cut to 1, not rounded.
    EXPECT_EQ(normal.Entries[0].Id, 1);
    EXPECT_EQ(normal.Entries[0].Revision, 0);
    EXPECT_EQ(normal.Entries[0].TemplateUrl, QString());
    const TAppInfoCatalogue* dekigata = r.CatalogueOf(tatDekigata);
    ASSERT_TRUE(dekigata);
    EXPECT_EQ(dekigata->ListRevision, 3);
    EXPECT_EQ(dekigata->Entries[0].ThumbnailUrl, QStringLiteral("https://t/7.png"));
    EXPECT_EQ(r.CatalogueOf(tatNone), nullptr);
}

TEST(AppUpdaterOutcomeTest, FirstMenuActionFollowsTheFlagsInOrder)
{
    using A = TUpdateOutcomeAction;
    // Starts from a result that would run the updater, then lets set add or clear flags, so a row
    // shows which flag wins over that offer.
    auto with = [](auto set) {
        TAppUpdaterResult r;
        r.NeedUpdateApp = true;
        r.UpdaterPath = QStringLiteral("/u");
        set(r);
        return DecideUpdateOutcome(r);
    };
    // The flags set beside the expected one rank lower: with network, API and failure set
    // together, the answer is AskRetry.
    EXPECT_EQ(with([](auto& r) { r.NetworkErrorRaised = r.ServerApiErrorRaised = r.Failed = true; }), A::AskRetry);
    EXPECT_EQ(with([](auto& r) { r.ServerApiErrorRaised = r.ProxyAuthErrorRaised = r.Failed = true; }), A::ServerApiError);
    EXPECT_EQ(with([](auto& r) { r.ProxyAuthErrorRaised = r.Failed = true; }), A::ProxyAuth);
    EXPECT_EQ(with([](auto& r) { r.Failed = r.Terminated = true; }), A::Failed);
    EXPECT_EQ(with([](auto& r) { r.Terminated = r.NeedUpdateMsgOnly = true; }), A::Terminated);
    EXPECT_EQ(with([](auto& r) { r.NeedUpdateMsgOnly = r.SkipUpdateApp = true; }), A::NeedUpdateMsgOnly);
    EXPECT_EQ(with([](auto& r) { r.SkipUpdateApp = true; }), A::CarryOn);
    EXPECT_EQ(with([](auto& r) { r.NeedUpdateApp = false; }), A::CarryOn);
    EXPECT_EQ(with([](auto&) {}), A::RunUpdater);
    EXPECT_EQ(with([](auto& r) { r.NeedCanNotSkipMsg = true; }), A::RunUpdaterCanNotSkip);
}

// ---- the worker against the cloud stand-in ----

class AppUpdaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCloud.Running());
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(TAppServices::ProgramKeyPath(), true);
        reg.WriteString(QStringLiteral("MakerApiBaseUrl"), FCloud.BaseUrl());
        InitTmplCaches();
        FCloud.PutFile(QStringLiteral("setup.bin"), QByteArray(70000, 'x'));
    }
    void TearDown() override
    {
        FinalizeTmplCaches();
        // The notice list is static and outlives the updater, so notices of one test would
        // otherwise show up in the next.
        TConnectInfoList::Clear();
    }

    static void SetAutoUpdate(int autoUpdate, const char* mode)
    {
        TRegistry program(THive::LocalMachine);
        program.OpenKey(TAppServices::ProgramKeyPath(), true);
        program.WriteInteger(QStringLiteral("AutoUpdate"), autoUpdate);
        TRegistry product(THive::LocalMachine);
        product.OpenKey(TAppServices::ProductKeyPath(), true);
        product.WriteString(QStringLiteral("UpdateMode"), QString::fromLatin1(mode));
    }

    // A program information reply: the offer, and each app's catalogue.
    QByteArray Info(bool hasUpdate, std::optional<bool> registryParamEnabled,
                    const std::vector<TServedTmpl>& normal = {}, int normalRevision = 0,
                    const std::vector<TServedTmpl>& dekigata = {}, int dekigataRevision = 0) const
    {
        TJson info = {{"code", 200}};
        TJson offer = {{"latest_version", "9.0.0.0"}, {"has_update", hasUpdate},
                       {"download_url", ToUtf8Std(FCloud.Url(QStringLiteral("/files/setup.bin")))}};
        // Left out when the optional is empty, which is a different case from sending false: the
        // worker must then behave as if it were true.
        if (registryParamEnabled)
            offer["registry_param_enabled"] = *registryParamEnabled;
        info["connect_info"] = offer;
        auto catalogue = [](const std::vector<TServedTmpl>& list, int revision) {
            TJson entries = TJson::array();
            for (const TServedTmpl& t : list)
                entries.push_back({{"id", t.Id}, {"revision", t.Revision}, {"template_url", ToUtf8Std(t.XmlUrl)},
                                   {"thumbnail_url", ToUtf8Std(t.ThumbsUrl)}});
            return TJson{{"template_list_revision", revision}, {"template_list", entries}};
        };
        info["kokuban_info"] = catalogue(normal, normalRevision);
        info["dekigata_kokuban_info"] = catalogue(dekigata, dekigataRevision);
        info["info_list"] = TJson::array();
        return ToJsonBytes(info);
    }

    // Runs one update check to its end; the result and the reports.
    TAppUpdaterResult Run(std::vector<std::pair<T::TCallbackType, int>>* reports = nullptr)
    {
        QObject owner;
        // The callbacks below write to locals by reference, so this function must not return
        // before the updater is done with them.
        std::optional<TAppUpdaterResult> result;
        // Turns null when the updater is deleted. Nothing here deletes it by hand: it has to go
        // away by itself after its run.
        QPointer<T> updater = new T(&owner);
        updater->SetCallback([&](T*, T::TCallbackType type, int progress) {
            if (reports)
                reports->emplace_back(type, progress);
        });
        // The result is copied while the updater still exists; afterwards the object is gone.
        updater->SetOnTerminate([&](TWorker* w) { result = static_cast<T*>(w)->Result(); });
        updater->Start();
        // Waiting for the result alone would be too early, since the updater could still be alive.
        // On a timeout the expectation fails and a default result is returned.
        EXPECT_TRUE(SpinUntil([&] { return result && !updater; }));
        return result.value_or(TAppUpdaterResult());
    }

    int RequestsTo(const QString& part) const
    {
        int n = 0;
        for (const TRecordedRequest& r : FCloud.Requests())
            n += r.Target.contains(part);
        return n;
    }

    QString InstallerPath() const { return QDir(T::WorkDir()).filePath(QStringLiteral("ConnectUpdater.exe")); }

    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TTestTmplStore FStore;
    TFakeClock FClock;
    TCloudStandIn FCloud;
};

TEST_F(AppUpdaterTest, FailuresOfTheInformationCallSetTheirFlags)
{
    TLogCapture log(FStore.FRoot);
    // A reply that is not JSON raises the API flag, although the reader has a kind of its own for
    // it. Status 503 sets none of the three flags, leaving just Failed.
    const struct {
        const char* Name;
        std::function<void(TCloudStandIn&)> Arrange;
        bool Network, Api, Proxy;
    } cases[] = {
        {"code 500", [](TCloudStandIn& c) { c.SetReply(kInfoPath, "{\"code\":500}"); }, false, true, false},
        {"unreachable", [](TCloudStandIn& c) { c.SetReply(kInfoPath, "{\"errorCode\":12007}"); }, true, false, false},
        {"errorCode 503", [](TCloudStandIn& c) { c.AddFault(kInfoPath, QStringLiteral("status"), -1, 503); }, false, false, false},
        {"not JSON", [](TCloudStandIn& c) { c.SetReply(kInfoPath, "<html>maintenance</html>"); }, false, true, false},
        {"proxy 407", [](TCloudStandIn& c) { c.AddFault(kInfoPath, QStringLiteral("status"), -1, 407); }, false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        FCloud.Clear();
        c.Arrange(FCloud);
        std::vector<std::pair<T::TCallbackType, int>> reports;
        const TAppUpdaterResult r = Run(&reports);
        EXPECT_TRUE(r.Failed);
        EXPECT_EQ(r.NetworkErrorRaised, c.Network);
        EXPECT_EQ(r.ServerApiErrorRaised, c.Api);
        EXPECT_EQ(r.ProxyAuthErrorRaised, c.Proxy);
        // No report comes between start and failure, and no finish follows.
        EXPECT_EQ(reports, (std::vector<std::pair<T::TCallbackType, int>>{{T::auctStarted, 0}, {T::auctFailed, 0}}));
    }
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("TAppUpdater is Failed. ( EApiError Raised ( getInfo failed : API error raised. (code=500) ) )")));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("EInnerError Raised ( getInfo failed. (code=503) )")));
}

// The ways of an offered update: settings x "registry_param_enabled". With the
// administrators' settings turned off by the server, the installer is downloaded in
// every mode, and only modes other than 0 make its question unskippable.
TEST_F(AppUpdaterTest, DecisionTableForAnOfferedUpdate)
{
    const TServedTmpl served = ServeTmpl(FCloud, 5, 2);
    FStore.Install(tatNormal, 5);  // installed without revision: refreshed whenever a refresh runs
    QFile::remove(QDir(TKokubanTmpl::GetTmplDir(tatNormal, 5)).filePath(QStringLiteral("revision")));
    // With the settings honoured and AutoUpdate at 1, mode 0 downloads, mode 1 leaves a message
    // and mode 2 skips. In these rows an offer suppresses the template refresh even where nothing
    // is downloaded; the refresh comes in the row without an offer. A missing flag, as in the
    // first row, counts as true.
    const struct {
        const char* Name;
        bool HasUpdate;
        int AutoUpdate;
        const char* Mode;
        std::optional<bool> Enabled;
        bool Download, CanNotSkip, MsgOnly, Skip, Refresh;
    } rows[] = {
        {"download", true, 1, "0", std::nullopt, true, false, false, false, false},
        {"message only", true, 1, "1", true, false, false, true, false, false},
        {"skip", true, 1, "2", true, false, false, false, true, false},
        {"forced download, mode 0", true, 1, "0", false, true, false, false, false, false},
        {"forced download, mode 1", true, 1, "1", false, true, true, false, false, false},
        {"forced download, mode 2", true, 1, "2", false, true, true, false, false, false},
        {"auto update off", true, 0, "0", true, false, false, false, false, false},
        {"no update: refresh", false, 1, "0", true, false, false, false, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        FCloud.Clear();
        FCloud.PutFile(QStringLiteral("setup.bin"), QByteArray(70000, 'x'));
        // The reply and the count below use the URLs of the first ServeTmpl call, so this repeat
        // has to give the same paths.
        ServeTmpl(FCloud, 5, 2);
        FCloud.SetReply(kInfoPath, Info(row.HasUpdate, row.Enabled, {served}, 1));
        SetAutoUpdate(row.AutoUpdate, row.Mode);
        // A file left by the previous row would hide a download that did not happen.
        QFile::remove(InstallerPath());

        const TAppUpdaterResult r = Run();
        EXPECT_FALSE(r.Failed);
        EXPECT_EQ(r.HasUpdate, row.HasUpdate);
        EXPECT_EQ(r.NeedUpdateApp, row.Download);
        EXPECT_EQ(r.NeedCanNotSkipMsg, row.CanNotSkip);
        EXPECT_EQ(r.NeedUpdateMsgOnly, row.MsgOnly);
        EXPECT_EQ(r.SkipUpdateApp, row.Skip);
        EXPECT_EQ(RequestsTo(QStringLiteral("/files/setup.bin")) > 0, row.Download);
        EXPECT_EQ(r.UpdaterPath, row.Download ? InstallerPath() : QString());
        if (row.Download) {
            EXPECT_EQ(ReadTestFile(InstallerPath()), QByteArray(70000, 'x'));
        }
        EXPECT_EQ(RequestsTo(served.Prefix) > 0, row.Refresh);
        EXPECT_EQ(RequestsTo(QStringLiteral("/connect/analytics/startup")), 1);
    }
}

TEST_F(AppUpdaterTest, FailedInstallerDownloadLeavesNoInstaller)
{
    SetAutoUpdate(1, "0");
    // The old file shows that a failed download does not fall back to an earlier installer, which
    // could be taken for the new one.
    WriteTestFile(InstallerPath(), "installer of an earlier check");
    FCloud.SetReply(kInfoPath, Info(true, true));
    FCloud.AddFault(QStringLiteral("/files/setup.bin"), QStringLiteral("half"), -1);
    const TAppUpdaterResult r = Run();
    // A lost download is not a failed check: Failed stays false and the menu carries on without an
    // update.
    EXPECT_FALSE(r.Failed);
    EXPECT_FALSE(r.NeedUpdateApp);
    EXPECT_TRUE(r.UpdaterPath.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(InstallerPath()));
    EXPECT_EQ(DecideUpdateOutcome(r), TUpdateOutcomeAction::CarryOn);
}

// Adds helpers for template folders installed at a chosen revision and for an app's root folder,
// whose own revision file records the last list that was taken over completely.
class AppUpdaterRefreshTest : public AppUpdaterTest {
protected:
    // An installed folder of the app with the given revision (0: no revision file)
    // and a file of its own that a refresh keeps.
    QString Installed(TTargetAppType tat, int id, int revision)
    {
        const QString dir = TKokubanTmpl::GetTmplDir(tat, id);
        WriteTestFile(QDir(dir).filePath(QStringLiteral("template.xml")), ServedTmplXml(id, false));
        WriteTestFile(QDir(dir).filePath(QStringLiteral("tmpl.ini")), "[initialize]\r\ninitialized=1\r\n");
        if (revision > 0)
            WriteTestFile(QDir(dir).filePath(QStringLiteral("revision")), QByteArray::number(revision));
        return dir;
    }
    static int RevisionOf(const QString& dir) { return TKokubanTmpl::ReadFolderRevision(dir); }
    static QString Root(TTargetAppType tat) { return TKokubanTmpl::GetTmplsRootDir(tat); }
};

TEST_F(AppUpdaterRefreshTest, RefreshesWhatTheRevisionsAsk)
{
    SetAutoUpdate(0, "0");
    // Template 2 is the one that depends on the list. Its folder is at 5 with 6 on offer: it is
    // refreshed when the list revision is above the root's (7 over 6, or 1 with no root file) and
    // left alone at 7 against 7.
    const struct {
        const char* Name;
        int RootRevision;  // 0: no revision file at the root
        int ListRevision;
        bool RefreshedFive;  // the folder at revision 5 with an entry at 6
    } cases[] = {{"list not newer", 7, 7, false}, {"list newer", 6, 7, true}, {"no root revision", 0, 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        QDir(Root(tatNormal)).removeRecursively();
        FCloud.Clear();
        // The four templates cover a folder without a revision, one that is behind, one that is
        // current and one that is not installed.
        const TServedTmpl noRevision = ServeTmpl(FCloud, 1, 3, Qt::red);
        const TServedTmpl five = ServeTmpl(FCloud, 2, 6, Qt::green);
        const TServedTmpl same = ServeTmpl(FCloud, 3, 5, Qt::blue);
        const TServedTmpl notInstalled = ServeTmpl(FCloud, 4, 1, Qt::black);
        const QString dir1 = Installed(tatNormal, 1, 0);
        const QString dir2 = Installed(tatNormal, 2, 5);
        const QString dir3 = Installed(tatNormal, 3, 5);
        if (c.RootRevision > 0)
            WriteTestFile(QDir(Root(tatNormal)).filePath(QStringLiteral("revision")), QByteArray::number(c.RootRevision));
        FCloud.SetReply(kInfoPath, Info(false, true, {noRevision, five, same, notInstalled}, c.ListRevision));

        std::vector<std::pair<T::TCallbackType, int>> reports;
        const TAppUpdaterResult r = Run(&reports);
        EXPECT_FALSE(r.Failed);
        // Without a revision of its own the folder is refreshed even when the list is not newer.
        EXPECT_EQ(RevisionOf(dir1), 3);
        EXPECT_EQ(RevisionOf(dir2), c.RefreshedFive ? 6 : 5);
        EXPECT_EQ(RevisionOf(dir3), 5);
        EXPECT_EQ(RequestsTo(same.Prefix), 0);
        EXPECT_EQ(RequestsTo(notInstalled.Prefix), 0);
        EXPECT_FALSE(QDir(TKokubanTmpl::GetTmplDir(tatNormal, 4)).exists());
        // Laid over the folder: its own files stay (it counts as unprepared again).
        EXPECT_TRUE(QFileInfo::exists(QDir(dir1).filePath(QStringLiteral("tmpl.ini"))));
        EXPECT_TRUE(QFileInfo::exists(QDir(dir1).filePath(QStringLiteral("web.png"))));
        EXPECT_EQ(RevisionOf(Root(tatNormal)), c.ListRevision);
        // Downloaded: the folder holds a revision; the missing type is not downloaded.
        auto entry = [](int id) { return FindTargetTmplCacheItem(tatNormal, id, 0, QString(), QString(), false); };
        EXPECT_TRUE(entry(1)->Downloaded());
        EXPECT_TRUE(entry(2)->Downloaded());
        EXPECT_FALSE(entry(4)->Downloaded());
        // Progress advances per catalogue entry, whether it is fetched or not: four entries give
        // steps of 25.
        EXPECT_EQ(reports, (std::vector<std::pair<T::TCallbackType, int>>{
                               {T::auctStarted, 0}, {T::auctDLTmpls, 25}, {T::auctDLTmpls, 50}, {T::auctDLTmpls, 75},
                               {T::auctDLTmpls, 100}, {T::auctFinished, 0}}));
        // The cache is rebuilt for the next case, which installs the same ids afresh. TearDown
        // finalizes once more, so this call has to be paired with a new InitTmplCaches.
        FinalizeTmplCaches();
        InitTmplCaches();
    }
}

TEST_F(AppUpdaterRefreshTest, RootRevisionOnlyWhenEveryEntrySucceededAndPerApp)
{
    SetAutoUpdate(0, "0");
    const TServedTmpl good = ServeTmpl(FCloud, 1, 3, Qt::red);
    const TServedTmpl bad = ServeTmpl(FCloud, 2, 6, Qt::green);
    FCloud.AddFault(QStringLiteral("/files/") + bad.Prefix + QStringLiteral("white.png"), QStringLiteral("status"), -1, 404);
    const TServedTmpl five = ServeTmpl(FCloud, 3, 6, Qt::blue);
    const TServedTmpl asBuilt = ServeTmpl(FCloud, 7, 2, Qt::blue);
    Installed(tatNormal, 1, 0);
    const QString fiveDir = Installed(tatNormal, 3, 5);
    const QString badDir = Installed(tatNormal, 2, 0);
    // Taken before the run, to show afterwards that nothing fetched for the failed entry reached
    // the folder.
    const auto badBefore = FolderFiles(badDir);
    const QString asBuiltDir = Installed(tatDekigata, 7, 1);
    WriteTestFile(QDir(Root(tatNormal)).filePath(QStringLiteral("revision")), "4");
    WriteTestFile(QDir(Root(tatDekigata)).filePath(QStringLiteral("revision")), "2");
    FCloud.SetReply(kInfoPath, Info(false, true, {good, bad, five}, 9, {asBuilt}, 3));

    const TAppUpdaterResult r = Run();
    // A failed template leaves the check itself successful, and the good entries are still
    // applied.
    EXPECT_FALSE(r.Failed);
    EXPECT_EQ(RevisionOf(TKokubanTmpl::GetTmplDir(tatNormal, 1)), 3);
    EXPECT_EQ(FolderFiles(badDir), badBefore);
    // Newer by the blackboard app's own list (9 > 4), not by the as-built app's (3).
    EXPECT_EQ(RevisionOf(fiveDir), 6);
    // Stays at 4 because template 2 failed. Against a list at 9 the root still counts as older, so
    // the list is not recorded as done.
    EXPECT_EQ(RevisionOf(Root(tatNormal)), 4);
    // The as-built app compares with and records its own list revision.
    EXPECT_EQ(RevisionOf(asBuiltDir), 2);
    EXPECT_EQ(RevisionOf(Root(tatDekigata)), 3);
    // Nothing stays behind in the work folder, neither from the finished entries nor from the
    // failed one.
    EXPECT_TRUE(QDir(T::TmplWorkDir()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST_F(AppUpdaterTest, KeepsTheNoticesOfTheReply)
{
    SetAutoUpdate(0, "0");
    // Info writes an empty info_list, so its reply is parsed again and the notice put in that
    // place.
    TJson info = *ParseJsonObject(Info(false, true));
    info["info_list"] = TJson::parse(R"([{"info_id":"n1","url":"https://n/1","width":300,"height":200,"frequency":1}])");
    FCloud.SetReply(kInfoPath, ToJsonBytes(info));
    Run();
    const auto next = TConnectInfoList::GetNextUnread();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->InfoId(), QStringLiteral("n1"));
}

// Only the current updater's reports reach the first menu; one updater at a time.
TEST_F(AppUpdaterTest, HostReportsOnlyTheCurrentUpdater)
{
    SetAutoUpdate(0, "0");
    FCloud.SetReply(kInfoPath, Info(false, true));
    TAppUpdaterHost host;
    int done = 0;
    int progress = 0;
    host.SetOnDone([&](const TAppUpdaterResult& r) {
        ++done;
        EXPECT_FALSE(r.Failed);
    });
    host.SetOnProgress([&](T::TCallbackType, int) { ++progress; });
    // The first stalls in its analytics call and is terminated.
    FCloud.AddFault(QStringLiteral("/connect/analytics/startup"), QStringLiteral("stall"), 1, 200, 600000);
    ASSERT_TRUE(host.Start());
    // Waits until the first updater has reached the stalled call, so that it is terminated in the
    // middle of its work.
    EXPECT_TRUE(SpinUntil([&] { return RequestsTo(QStringLiteral("/connect/analytics/startup")) == 1; }));
    EXPECT_FALSE(host.Start());
    host.Terminate();
    // Running is false at once, but Busy has to be waited for: the worker may take time to end.
    EXPECT_FALSE(host.Running());
    EXPECT_TRUE(SpinUntil([&] { return !host.Busy(); }));
    EXPECT_EQ(done, 0);
    const int progressOfFirst = progress;
    // A new start is accepted once Busy is false. The stall was set for one request, so this run
    // can complete.
    ASSERT_TRUE(host.Start());
    EXPECT_TRUE(SpinUntil([&] { return done == 1; }));
    EXPECT_FALSE(host.Running());
    EXPECT_GT(progress, progressOfFirst);
}

}  // namespace
