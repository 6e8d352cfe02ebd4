/*
 * Drives the menu controller with fakes in place of its view and services, so that no window,
 * network or device is needed. The fakes record what the controller calls and keep the callbacks
 * it hands over; a test then plays the user or the service by running them. The usual path is a
 * first idle that starts the update check, Updates->Finish with an outcome, the notices closed in
 * turn, a page, and one more idle that dispatches a pending command. The controller is built at
 * the first use of Menu(), so the fakes and the command are set before that. The pending command
 * and the two updater variables outlive a controller and are therefore reset around each test.
 */
#include "app/FirstMenuController.h"

#include "shell/AppFolders.h"
#include "shell/BootUtils.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>
#include <deque>
#include <map>

namespace {

// A question with the callback that waits for its answer. The callback may be empty, which is why
// TFakeView::Answer tests it before the call.
struct TAsked {
    QString Text;
    bool OneButton;
    IFirstMenuView::TAnswer Answer;
};

// Stands for the window: each call leaves a value, a count or a queued callback for the test to
// read. Nothing is answered by itself except the proxy request, which returns ProxyAnswer at once.
class TFakeView : public IFirstMenuView {
public:
    void SetTitle(const QString& text) override { Title = text; }
    void SetBackEnabled(bool value) override { Back = value; }
    void SetNextEnabled(bool value) override { Next = value; }
    void ShowPage(TMainMode mode, TTargetAppType app, TRenkeiMode renkeiMode) override
    {
        PageMode = mode;
        PageApp = app;
        PageRenkei = renkeiMode;
    }
    // Returns at once and leaves the question open, so the controller has to carry on from the
    // callback and not from the line after the call.
    void Ask(const QString& text, bool oneButton, TAnswer answer) override { Asked.push_back({text, oneButton, answer}); }
    void ShowNotice(const TNoticeRecord& notice, std::function<void()> closed) override
    {
        Notices.push_back({notice.Url, std::move(closed)});
    }
    bool RequestProxyAuth() override
    {
        ++ProxyAsked;
        return ProxyAnswer;
    }
    // The progress calls write into one list of tagged strings, so a single comparison checks
    // their order as well as their values; a value of 20 with a new title becomes "title:20:" and
    // the title.
    void ShowProgress(const QString& title) override { Progress.append(QStringLiteral("show:") + title); }
    void SetProgress(int value) override { Progress.append(QStringLiteral("set:%1").arg(value)); }
    void SetProgressWithTitle(int value, const QString& title) override
    {
        Progress.append(QStringLiteral("title:%1:").arg(value) + title);
    }
    void HideProgress() override { Progress.append(QStringLiteral("hide")); }
    void RequestIdle() override { ++Idles; }
    void HideMenu() override { Hidden = true; }
    void ShowMenu() override { Hidden = false; }
    void CloseMenu() override { ++Closes; }

    // Answers the oldest question.
    void Answer(bool value)
    {
        ASSERT_FALSE(Asked.empty());
        // The question is copied and taken off the queue before its callback runs. A callback that
        // asks something new then finds the queue without the answered entry, and the copy keeps
        // the callback alive while it runs.
        TAsked asked = Asked.front();
        Asked.pop_front();
        if (asked.Answer)
            asked.Answer(value);
    }

    QString Title;
    // Back and Next start as true, so a test that expects false proves that the controller
    // disabled them.
    bool Back = true;
    bool Next = true;
    TMainMode PageMode = mmNone;
    TTargetAppType PageApp = tatNone;
    TRenkeiMode PageRenkei = rmNone;
    std::deque<TAsked> Asked;
    // The address of each notice with its closed callback; calling second plays the user closing
    // that notice.
    std::deque<std::pair<QString, std::function<void()>>> Notices;
    bool ProxyAnswer = false;
    int ProxyAsked = 0;
    QStringList Progress;
    int Idles = 0;
    bool Hidden = false;
    int Closes = 0;
};

class TFakeUpdates : public IUpdateCheck {
public:
    // Keeps a plain pointer to the fake that made it, so that fake must still exist whenever Stop
    // is called. Stop notes the bound and ends nothing: the test can still run the check's
    // callbacks afterwards.
    struct TRun : IUpdateRun {
        TFakeUpdates* Owner;
        explicit TRun(TFakeUpdates* owner) : Owner(owner) {}
        void Stop(int boundMs) override { Owner->Stops.push_back(boundMs); }
    };
    // Callbacks are appended and not replaced, so the size of Done counts the checks started, and
    // those of an earlier check can still be called to play a late report.
    std::unique_ptr<IUpdateRun> Start(TProgress progress, TDone done) override
    {
        Progress.push_back(std::move(progress));
        Done.push_back(std::move(done));
        return std::make_unique<TRun>(this);
    }
    // Ends the newest check. At least one Start must have come before, since back() on an empty
    // vector is undefined.
    void Finish(const TUpdateOutcome& outcome = {}) { Done.back()(outcome); }
    std::vector<TProgress> Progress;
    std::vector<TDone> Done;
    std::vector<int> Stops;
};

class TFakeNotices : public INoticeSource {
public:
    // Gives the first address that is not in Read, so it repeats the same notice until MarkAsRead
    // is called. With n/1 and n/2 listed and n/1 read, it gives n/2.
    std::optional<TNoticeRecord> NextUnread() override
    {
        for (const QString& url : Urls)
            if (!Read.contains(url))
                return TNoticeRecord{url, 400, 300, {}};
        return std::nullopt;
    }
    void MarkAsRead(const TNoticeRecord& notice) override { Read.append(notice.Url); }
    QStringList Urls;
    QStringList Read;
};

class TFakeDevices : public ITabletDevices {
public:
    QString AutoPlayDevice() override { return AutoPlay; }
    bool IsConnectedTablet(const QString& id) override { return Connected.contains(id); }
    // The order of Connected decides which tablet is the first; an empty string means that there
    // is none.
    QString FirstTablet() override { return Connected.isEmpty() ? QString() : Connected.first(); }
    QString AutoPlay;
    QStringList Connected;
};

class TFakeAlbum : public IAlbumProduct {
public:
    bool DekigataRegistered() override { return Dekigata; }
    std::optional<TMenuConstruction> ReadConstruction(int id) override
    {
        // Construction 7, with number 3, is the one this album knows. Other ids give no value,
        // which plays a construction the product does not have.
        if (id == 7)
            return TMenuConstruction{QStringLiteral("〇〇川護岸工事"), 3};
        return std::nullopt;
    }
    bool OldSameNameExists(const QString&) override { return OldSameName; }
    bool AlertShown(const QString& name, int number) override { return Alerts.contains(AlertKey(name, number)); }
    void SetAlertShown(const QString& name, int number) override { Alerts.append(AlertKey(name, number)); }
    void Boot(int id) override
    {
        // Noted before the throw, so a failed start still shows in Boots.
        Boots.push_back(id);
        if (BootFails)
            throw Exception(QStringLiteral("not installed"));
    }
    // Joins name and number, as in "〇〇川護岸工事/3". The stored alert is thus tied to these two and not
    // to the id 7 of the command.
    static QString AlertKey(const QString& name, int number) { return QStringLiteral("%1/%2").arg(name).arg(number); }
    bool Dekigata = false;
    bool OldSameName = false;
    bool BootFails = false;
    QStringList Alerts;
    std::vector<int> Boots;
};

class TFakeWizards : public IWizardFactory {
public:
    // Returns at once with the wizard counted as open; it stays so until Finish runs the closed
    // callback. One callback is held, so a second Open before Finish would replace the first.
    TWizardHandle Open(const TWizardInputs& inputs, TClosed closed) override
    {
        Opened.push_back(inputs);
        Closed = std::move(closed);
        TWizardHandle handle;
        handle.CommandReceived = [this] { ++Commands; };
        handle.Close = [this] { ++CloseRequests; };
        return handle;
    }
    void Finish(const TWizardResults& results = {})
    {
        // Moved out before the call because closing a wizard may make the controller open the next
        // one, and that assigns Closed while the old function would still be running. A further
        // Finish needs a new Open first.
        auto closed = std::move(Closed);
        closed(results);
    }
    std::vector<TWizardInputs> Opened;
    TClosed Closed;
    int Commands = 0;
    int CloseRequests = 0;
};

class FirstMenuController : public ::testing::Test {
protected:
    // The table tests also call this by hand for their rows, as the framework runs it once per
    // test and a command left by one row would reach the next.
    void SetUp() override
    {
        TBootUtils::ClearCommand();
        RunUpdaterOnExit = false;
        AcceptedUpdaterPath.clear();
    }
    void TearDown() override
    {
        TBootUtils::ClearCommand();
        RunUpdaterOnExit = false;
        AcceptedUpdaterPath.clear();
    }
    // Builds the controller on demand from the fakes as they are at that moment. After
    // FMenu.reset() the next call gives a fresh controller, which is how the table rows start
    // anew.
    TFirstMenuController& Menu()
    {
        if (!FMenu)
            FMenu = std::make_unique<TFirstMenuController>(
                View, TFirstMenuServices{Updates, Notices, Devices, Album, Wizards});
        return *FMenu;
    }
    // The first idle and a check that finds nothing.
    void StartAndPassTheCheck(const TUpdateOutcome& outcome = {})
    {
        // Needs a controller that has not had its first idle. Finish may leave a question or a
        // notice open, so the menu has reached a page on return only when the outcome and the
        // notices allow it.
        Menu().OnIdle();
        ASSERT_EQ(Menu().MainMode(), mmCheckUpdater);
        Updates->Finish(outcome);
    }
    static void Command(const char* text) { TBootUtils::SetCmdLineData(QString::fromUtf8(text)); }

    TTestDataRoot FRoot;
    TFakeView View;
    std::shared_ptr<TFakeUpdates> Updates = std::make_shared<TFakeUpdates>();
    std::shared_ptr<TFakeNotices> Notices = std::make_shared<TFakeNotices>();
    std::shared_ptr<TFakeDevices> Devices = std::make_shared<TFakeDevices>();
    std::shared_ptr<TFakeAlbum> Album = std::make_shared<TFakeAlbum>();
    std::shared_ptr<TFakeWizards> Wizards = std::make_shared<TFakeWizards>();
    // Declared last and so destroyed first, while the view and the fakes it was built with still
    // exist.
    std::unique_ptr<TFirstMenuController> FMenu;
};

// The texts are compared whole, including the \r\n breaks, so a changed break in the controller
// fails the table too.
const QString kNetwork = QStringLiteral("通信エラーが発生しました。\r\nインターネット接続状態を確認してください。\r\nリトライしますか？");
const QString kApi = QStringLiteral("アップデート確認中に通信エラーが発生しました。\r\nこのエラーが継続する場合は\r\n“Tovelin☆オンライン”までご連絡ください。");
const QString kFailed = QStringLiteral("アップデート情報の確認に失敗しました。");
const QString kMsgOnly = QStringLiteral("最新版のアップデータがあります。\r\nアップデートするには、情報システム担当者に\r\nご連絡ください。");
const QString kUpdate = QStringLiteral("最新版のアップデータがあります。\r\n更新するためにソフトを再起動します。");
const QString kCanNotSkip = QStringLiteral("最新版のアップデータがあります。\r\nこのアップデートはスキップできません。\r\n更新するためにソフトを再起動します。\r\nよろしいですか？");

}  // namespace

// Every outcome of the update check: the message, the answer, and whether the menu
// goes on to the linkage page, checks again or ends (never with the return question).
TEST_F(FirstMenuController, OutcomeTable)
{
    // How each ending is recognised: GoesOn reaches mmReady, ChecksAgain starts a second check,
    // and Ends calls CloseMenu once. The last two leave the mode at mmCheckUpdater.
    enum TNext { GoesOn, ChecksAgain, Ends };
    // Starts from a default outcome and lets the row set its flags, so a row names just what
    // differs from a check that found nothing.
    const auto make = [](auto set) {
        TUpdateOutcome o;
        set(o);
        return o;
    };
    // An empty Text means that no question is expected, and OneButton and Answer then play no
    // part. Rows with several flags fix their precedence: NeedUpdateMsgOnly and SkipUpdateApp each
    // win over NeedUpdateApp, and a network error that is also Failed asks the network question.
    const struct {
        const char* Name;
        TUpdateOutcome Outcome;
        QString Text;
        bool OneButton;
        bool Answer;
        bool Proxy;
        TNext Next;
        bool RunsUpdater;
    } cases[] = {
        {"network, retry", make([](auto& o) { o.NetworkErrorRaised = o.Failed = true; }), kNetwork, false, true, false, ChecksAgain, false},
        {"network, quit", make([](auto& o) { o.NetworkErrorRaised = true; }), kNetwork, false, false, false, Ends, false},
        {"api error", make([](auto& o) { o.ServerApiErrorRaised = o.Failed = true; }), kApi, true, true, false, GoesOn, false},
        {"proxy given", make([](auto& o) { o.ProxyAuthErrorRaised = true; }), {}, true, true, true, ChecksAgain, false},
        {"proxy cancelled", make([](auto& o) { o.ProxyAuthErrorRaised = true; }), {}, true, true, false, Ends, false},
        {"failed", make([](auto& o) { o.Failed = true; }), kFailed, true, true, false, GoesOn, false},
        {"terminated", make([](auto& o) { o.Terminated = true; }), {}, true, true, false, GoesOn, false},
        {"message only", make([](auto& o) { o.NeedUpdateMsgOnly = o.NeedUpdateApp = true; }), kMsgOnly, true, true, false, GoesOn, false},
        {"skipped", make([](auto& o) { o.SkipUpdateApp = o.NeedUpdateApp = true; }), {}, true, true, false, GoesOn, false},
        {"nothing", TUpdateOutcome(), {}, true, true, false, GoesOn, false},
        {"installer", make([](auto& o) { o.NeedUpdateApp = true; o.UpdaterPath = QStringLiteral("/u/setup.exe"); }), kUpdate, true, true, false, Ends, true},
        {"unskippable, yes", make([](auto& o) { o.NeedUpdateApp = o.NeedCanNotSkipMsg = true; o.UpdaterPath = QStringLiteral("/u/setup.exe"); }), kCanNotSkip, false, true, false, Ends, true},
        {"unskippable, no", make([](auto& o) { o.NeedUpdateApp = o.NeedCanNotSkipMsg = true; o.UpdaterPath = QStringLiteral("/u/setup.exe"); }), kCanNotSkip, false, false, false, Ends, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        View = TFakeView();
        // A new fake for each row, so Done counts from this row's first check.
        Updates = std::make_shared<TFakeUpdates>();
        FMenu.reset();
        // A pending construction: only the user's close would ask to return.
        Command("\"mode=createBlackboard\",\"constructionId=5\"");
        // Set before the check ends, because the controller asks for the proxy and gets its answer
        // inside Finish.
        View.ProxyAnswer = c.Proxy;
        StartAndPassTheCheck(c.Outcome);
        if (!c.Text.isEmpty()) {
            ASSERT_EQ(View.Asked.size(), 1u);
            EXPECT_EQ(View.Asked.front().Text, c.Text);
            EXPECT_EQ(View.Asked.front().OneButton, c.OneButton);
            View.Answer(c.Answer);
        }
        EXPECT_TRUE(View.Asked.empty());
        EXPECT_EQ(View.Closes, c.Next == Ends ? 1 : 0);
        // Two entries are the first check and its repeat. One entry means that the outcome, or the
        // answer to it, started no further check.
        EXPECT_EQ(Updates->Done.size(), c.Next == ChecksAgain ? 2u : 1u);
        EXPECT_EQ(Menu().MainMode(), c.Next == GoesOn ? mmReady : mmCheckUpdater);
        EXPECT_EQ(RunUpdaterOnExit, c.RunsUpdater);
        // The path is taken over together with the flag. In "unskippable, no" the outcome carries
        // /u/setup.exe, yet the refusal leaves this empty.
        EXPECT_EQ(AcceptedUpdaterPath, c.RunsUpdater ? QStringLiteral("/u/setup.exe") : QString());
        if (c.Next == GoesOn) {
            // The pending command waits for the idle after the linkage page.
            EXPECT_TRUE(Wizards->Opened.empty());
            Menu().OnIdle();
            ASSERT_EQ(Wizards->Opened.size(), 1u);
            // Wizards is shared by the rows, so the list is emptied to let the next row count from
            // one, and the open wizard is closed with it.
            Wizards->Opened.clear();
            Wizards->Finish();
        }
        TearDown();
    }
}

// The progress titles of the check's stages; a repeated stage only moves the bar.
TEST_F(FirstMenuController, UpdaterProgress)
{
    Menu().OnIdle();
    // A reference is enough here because no second check starts; another Start could move the
    // vector's elements and leave it dangling.
    const auto& progress = Updates->Progress.back();
    progress(auctStarted, 0);
    progress(auctGetApiInfo, 10);
    progress(auctDLExe, 20);
    progress(auctDLExe, 30);
    progress(auctDLTmpls, 40);
    progress(auctDLTmpls, 50);
    progress(auctFinished, 100);
    // Seven reports give seven entries. The 0 of auctStarted and the 100 of auctFinished do not
    // appear as values: these stages become "show" and "hide". The first auctDLExe, at 20, brings
    // a title, the second, at 30, just "set:30".
    EXPECT_EQ(View.Progress,
              (QStringList{QStringLiteral("show:アップデート情報を確認しています。\r\nしばらくお待ちください。"),
                           QStringLiteral("set:10"),
                           QStringLiteral("title:20:アップデートをダウンロードしています。\r\nしばらくお待ちください。"),
                           QStringLiteral("set:30"), QStringLiteral("title:40:黒板情報を更新しています。\r\nしばらくお待ちください。"),
                           QStringLiteral("set:50"), QStringLiteral("hide")}));
}

// A check's reports after it ended (or after the next one started) are ignored; the
// menu's close stops a running check with a bound.
TEST_F(FirstMenuController, StaleUpdaterAndClose)
{
    Menu().OnIdle();
    // Copies, not references: the retry below starts a second check, and the growing vectors could
    // move the stored callbacks.
    auto firstProgress = Updates->Progress.back();
    auto firstDone = Updates->Done.back();
    TUpdateOutcome networkError;
    networkError.NetworkErrorRaised = true;
    firstDone(networkError);
    View.Answer(true);
    ASSERT_EQ(Updates->Done.size(), 2u);
    // Emptied so that whatever is found below could only come from the first check's late calls.
    View.Progress.clear();
    firstProgress(auctStarted, 0);
    firstDone(TUpdateOutcome());
    EXPECT_TRUE(View.Progress.isEmpty());
    EXPECT_EQ(Menu().MainMode(), mmCheckUpdater);
    EXPECT_TRUE(View.Asked.empty());

    Menu().Closed();
    // The list holds a single bound, so the running second check was stopped and the first one,
    // which had already ended, was not.
    EXPECT_EQ(Updates->Stops, std::vector<int>{TFirstMenuController::kUpdaterStopBoundMs});
    EXPECT_EQ(Menu().MainMode(), mmNone);
    Updates->Finish();
    EXPECT_EQ(Menu().MainMode(), mmNone);
}

// The start mode by the as-built module and the pending command.
TEST_F(FirstMenuController, SelectStartModeTable)
{
    // A "dekigata" command without the module falls back to tatNormal. With the module a command
    // skips the app choice but Back stays enabled, since there is an app page to go back to;
    // without it there is none.
    const struct {
        bool Dekigata;
        const char* Command;
        TMainMode Mode;
        TTargetAppType App;
        bool Back;
    } cases[] = {
        {false, "", mmReady, tatNormal, false},
        {false, "\"mode=dekigata\"", mmReady, tatNormal, false},
        {true, "", mmSelectApp, tatNone, false},
        {true, "\"mode=dekigata\"", mmReady, tatDekigata, true},
        {true, "\"mode=registerPhoto\",\"constructionId=4\"", mmReady, tatNormal, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        SetUp();
        FMenu.reset();
        View = TFakeView();
        Album->Dekigata = c.Dekigata;
        Command(c.Command);
        // No second idle follows, so the command influences the start page here but is not yet
        // dispatched.
        StartAndPassTheCheck();
        EXPECT_EQ(Menu().MainMode(), c.Mode);
        EXPECT_EQ(Menu().TargetAppType(), c.App);
        EXPECT_EQ(View.PageApp, c.App);
        EXPECT_EQ(View.Back, c.Back);
        EXPECT_FALSE(View.Next);
        EXPECT_EQ(Menu().DekigataRegisted(), c.Dekigata);
        TearDown();
    }
}

// The handed-over commands: which wizard opens with which inputs; the page stays.
TEST_F(FirstMenuController, DispatchBootCommandTable)
{
    // App is the controller's type after the command, while the page shown stays tatDekigata. An
    // unknown mode still hands over its construction, 9, but opens nothing and leaves the type as
    // it was.
    const struct {
        const char* Command;
        std::optional<TWizardKind> Kind;
        TTargetAppType App;
        int KoujiId;
        int DocumentId;
    } cases[] = {
        {"\"mode=createBlackboard\",\"constructionId=5\"", TWizardKind::RegistKokuban, tatNormal, 5, 0},
        {"\"mode=registerPhoto\",\"constructionId=6\"", TWizardKind::CreateDaichou, tatNormal, 6, 0},
        {"\"mode=dekigata\",\"constructionId=8\",\"documentId=2\"", TWizardKind::PrepareMeasurement, tatDekigata, 8, 2},
        {"\"mode=dekigata\"", std::nullopt, tatDekigata, 0, 0},
        {"\"mode=other\",\"constructionId=9\"", std::nullopt, tatDekigata, 9, 0},
    };
    // Set once for all rows, as the loop replaces the controller but not these fakes.
    Album->Dekigata = true;
    Devices->Connected = {QStringLiteral("usb:1")};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Command);
        SetUp();
        FMenu.reset();
        Wizards->Opened.clear();
        // Brings each row to the as-built page first, so a command for the blackboard app shows
        // that its type changes without the page following.
        Command("\"mode=dekigata\"");
        StartAndPassTheCheck();
        Menu().OnIdle();  // the as-built page: "dekigata" without construction opens nothing
        ASSERT_EQ(Menu().MainMode(), mmReady);
        ASSERT_TRUE(Wizards->Opened.empty());

        Command(c.Command);
        Menu().CommandHandedOver();
        Menu().OnIdle();
        EXPECT_EQ(Menu().MainMode(), mmReady);
        EXPECT_EQ(View.PageApp, tatDekigata);
        EXPECT_EQ(Menu().TargetAppType(), c.App);
        EXPECT_EQ(Menu().CommandKoujiId(), c.KoujiId);
        EXPECT_EQ(Menu().CommandDocumentId(), c.DocumentId);
        // The command is used up even when it opens no wizard; otherwise a later idle would
        // dispatch it again.
        EXPECT_FALSE(IsCommandPending());
        if (!c.Kind) {
            EXPECT_TRUE(Wizards->Opened.empty());
            // With no wizard open there is nothing to finish; the next row's SetUp clears what is
            // left.
            continue;
        }
        ASSERT_EQ(Wizards->Opened.size(), 1u);
        const TWizardInputs& in = Wizards->Opened[0];
        EXPECT_EQ(in.Kind, *c.Kind);
        EXPECT_EQ(in.TargetAppType, c.App);
        EXPECT_EQ(in.CommandKoujiId, c.KoujiId);
        EXPECT_EQ(in.CommandDocumentId, *c.Kind == TWizardKind::PrepareMeasurement ? c.DocumentId : 0);
        // The measurement wizard gets an empty device although usb:1 is connected, and it is the
        // one that gets the document id: 2 in its row, 0 for the others.
        EXPECT_EQ(in.DevicePnpId, *c.Kind == TWizardKind::PrepareMeasurement ? QString() : QStringLiteral("usb:1"));
        EXPECT_EQ(in.SupportNewKokubanColor, *c.Kind == TWizardKind::RegistKokuban);
        EXPECT_EQ(in.AcceptDekigataPhoto, *c.Kind == TWizardKind::CreateDaichou);
        EXPECT_TRUE(View.Hidden);
        Wizards->Finish();
        EXPECT_FALSE(View.Hidden);
    }
}

// A command handed over during the update check (or the notices) stays pending and
// opens its wizard only on the idle after the linkage page; while a wizard is open
// the wizard hears of it and no second wizard opens.
TEST_F(FirstMenuController, ACommandWaitsForTheLinkagePage)
{
    // One unread notice holds the menu between the end of the check and the linkage page, which
    // gives the second stretch in which the command must wait.
    Notices->Urls = {QStringLiteral("https://n/1")};
    Menu().OnIdle();
    Command("\"mode=createBlackboard\",\"constructionId=5\"");
    Menu().CommandHandedOver();
    Menu().OnIdle();
    EXPECT_TRUE(Wizards->Opened.empty());
    EXPECT_TRUE(IsCommandPending());
    Updates->Finish();
    ASSERT_EQ(View.Notices.size(), 1u);
    Menu().CommandHandedOver();
    Menu().OnIdle();
    EXPECT_TRUE(Wizards->Opened.empty());
    // Closing the notice shows the page, but the wizard needs one more idle.
    View.Notices.front().second();
    ASSERT_EQ(Menu().MainMode(), mmReady);
    Menu().OnIdle();
    ASSERT_EQ(Wizards->Opened.size(), 1u);

    Command("\"mode=registerPhoto\",\"constructionId=6\"");
    Menu().CommandHandedOver();
    Menu().OnIdle();
    // The open wizard was told once. The command itself stays pending, which lets the idle after
    // Finish open the second wizard.
    EXPECT_EQ(Wizards->Commands, 1);
    EXPECT_EQ(Wizards->Opened.size(), 1u);
    // The wizard closed for the command: the next idle dispatches it.
    Wizards->Finish();
    Menu().OnIdle();
    ASSERT_EQ(Wizards->Opened.size(), 2u);
    EXPECT_EQ(Wizards->Opened[1].Kind, TWizardKind::CreateDaichou);
}

// How the menu goes on after each wizard.
TEST_F(FirstMenuController, WizardResultTable)
{
    using K = TWizardKind;
    using D = TWizardDecision;
    // Flags not named are false. The same flags weigh differently by wizard: Completed alone ends
    // the menu after CreateDaichou, where it also wins over NeedUpdateConnect, but not after
    // RegistKokuban, where NeedUpdateConnect wins over PellaroBooted. PellaroBooted alone ends it
    // after PrepareMeasurement and not after CreateDaichou.
    const struct {
        K Kind;
        TWizardResults Results;
        D Decision;
    } cases[] = {
        {K::RegistKokuban, {}, D::Return},
        {K::RegistKokuban, {.NeedUpdateConnect = true, .PellaroBooted = true}, D::ReturnForUpdateCheck},
        {K::RegistKokuban, {.PellaroBooted = true, .Completed = true}, D::End},
        {K::RegistKokuban, {.Completed = true}, D::Return},
        {K::CreateDaichou, {.NeedUpdateConnect = true, .Completed = true}, D::End},
        {K::CreateDaichou, {.NeedUpdateConnect = true, .PellaroBooted = true}, D::ReturnForUpdateCheck},
        {K::CreateDaichou, {.PellaroBooted = true}, D::Return},
        {K::PrepareMeasurement, {.NeedUpdateConnect = true}, D::ReturnForUpdateCheck},
        {K::PrepareMeasurement, {.PellaroBooted = true}, D::End},
        {K::CreateChouhyou, {.Completed = true}, D::End},
        {K::CreateChouhyou, {.NeedUpdateConnect = true}, D::ReturnForUpdateCheck},
        {K::CreateChouhyou, {.PellaroBooted = true}, D::Return},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecideWizardResult(c.Kind, c.Results), c.Decision) << WizardClassName(c.Kind).toStdString();
}

// The three ways back from a wizard: end (no return question afterwards), return for
// the update check (no notices again), plain return to the same page.
TEST_F(FirstMenuController, ActingOnWizardResults)
{
    Notices->Urls = {QStringLiteral("https://n/1")};
    Command("\"mode=createBlackboard\",\"constructionId=5\"");
    StartAndPassTheCheck();
    View.Notices.front().second();
    View.Notices.clear();
    Menu().OnIdle();
    ASSERT_EQ(Wizards->Opened.size(), 1u);

    // The menu is visible again at once, while the new check starts with the next idle.
    Wizards->Finish({.NeedUpdateConnect = true});
    EXPECT_FALSE(View.Hidden);
    Menu().OnIdle();
    EXPECT_EQ(Menu().MainMode(), mmCheckUpdater);
    // A fresh unread notice, so the empty list below shows that the notices were left out and not
    // that they had run out.
    Notices->Urls.append(QStringLiteral("https://n/2"));
    Updates->Finish();
    EXPECT_TRUE(View.Notices.empty());
    EXPECT_EQ(Menu().MainMode(), mmReady);

    // The first wizard was opened by the command, so a linkage mode has to be chosen before DoNext
    // can open one.
    Menu().RenkeiModeChanged(rmKokuban);
    Menu().DoNext();
    ASSERT_EQ(Wizards->Opened.size(), 2u);
    Wizards->Finish();
    EXPECT_EQ(Menu().MainMode(), mmReady);
    EXPECT_EQ(View.Closes, 0);

    // No new choice is made: the mode chosen before is kept through a plain return.
    Menu().DoNext();
    Wizards->Finish({.PellaroBooted = true});
    EXPECT_EQ(View.Closes, 1);
    // The construction was 5 at the start. With 0 in its place the user's close passes without a
    // question, which the next line relies on.
    EXPECT_EQ(Menu().CommandKoujiId(), 0);
    EXPECT_TRUE(Menu().UserCloseRequested());
}

// Two notices one after the other, each after the previous one closed, read once.
TEST_F(FirstMenuController, NoticesInSequence)
{
    Notices->Urls = {QStringLiteral("https://n/1"), QStringLiteral("https://n/2")};
    StartAndPassTheCheck();
    ASSERT_EQ(View.Notices.size(), 1u);
    EXPECT_EQ(View.Notices[0].first, QStringLiteral("https://n/1"));
    // The mode stays at the update check until the last notice is closed, so the page is not yet
    // in use behind a notice.
    EXPECT_EQ(Menu().MainMode(), mmCheckUpdater);
    View.Notices[0].second();
    ASSERT_EQ(View.Notices.size(), 2u);
    EXPECT_EQ(View.Notices[1].first, QStringLiteral("https://n/2"));
    View.Notices[1].second();
    EXPECT_EQ(View.Notices.size(), 2u);
    EXPECT_EQ(Menu().MainMode(), mmReady);
    EXPECT_EQ(Notices->Read, Notices->Urls);
    // A notice that turns up after the round has ended is not shown, even when the next one is
    // asked for directly.
    Notices->Urls.append(QStringLiteral("https://n/3"));
    Menu().ShowNextInformation();
    EXPECT_EQ(View.Notices.size(), 2u);
}

// The question about an older version's construction of the same name: asked once
// per construction; No leaves the menu; other constructions open at once.
TEST_F(FirstMenuController, BeginCreateDaichouAsksOnce)
{
    const QString question = QStringLiteral("旧バージョンのPellaroに\r\n同じ名称の工事があります。\r\n"
                                            "この工事の写真をもう一度すべて読み込みますが\r\nよろしいですか？");
    // True for each name, so whether the question comes depends on the construction being found
    // and on the stored alert.
    Album->OldSameName = true;
    Command("\"mode=registerPhoto\",\"constructionId=7\"");
    StartAndPassTheCheck();
    Menu().OnIdle();
    ASSERT_EQ(View.Asked.size(), 1u);
    EXPECT_EQ(View.Asked.front().Text, question);
    EXPECT_FALSE(View.Asked.front().OneButton);
    // No stores no alert, so the same construction is asked about again below.
    View.Answer(false);
    EXPECT_TRUE(Wizards->Opened.empty());
    EXPECT_TRUE(Album->Alerts.isEmpty());

    // Called without a new command: construction 7 is still the current one, as the stored key
    // with its name and number 3 shows.
    Menu().BeginCreateDaichou();
    View.Answer(true);
    EXPECT_EQ(Album->Alerts, QStringList{TFakeAlbum::AlertKey(QStringLiteral("〇〇川護岸工事"), 3)});
    ASSERT_EQ(Wizards->Opened.size(), 1u);
    Wizards->Finish();

    Menu().BeginCreateDaichou();
    EXPECT_TRUE(View.Asked.empty());
    EXPECT_EQ(Wizards->Opened.size(), 2u);
    Wizards->Finish();

    // A construction the album product does not have opens at once.
    Command("\"mode=registerPhoto\",\"constructionId=8\"");
    Menu().CommandHandedOver();
    Menu().OnIdle();
    // OldSameName is still true, but id 8 has no construction record and so no name to ask about.
    EXPECT_TRUE(View.Asked.empty());
    EXPECT_EQ(Wizards->Opened.size(), 3u);
}

// Only the user's close asks to return to the album product, and only for a
// construction of the blackboard app; Yes starts it and closes, also when starting fails.
TEST_F(FirstMenuController, TheReturnQuestionOnTheUsersClose)
{
    StartAndPassTheCheck();
    EXPECT_TRUE(Menu().UserCloseRequested());

    Command("\"mode=createBlackboard\",\"constructionId=5\"");
    Menu().CommandHandedOver();
    Menu().OnIdle();
    Wizards->Finish();
    // False holds the close back while the question is open; the closing itself then comes through
    // CloseMenu. Construction 5 is still kept after the plain return, which is what brings the
    // question.
    EXPECT_FALSE(Menu().UserCloseRequested());
    ASSERT_EQ(View.Asked.size(), 1u);
    EXPECT_EQ(View.Asked.front().Text, QStringLiteral("作業を中断してPellaroに戻りますか？"));
    View.Answer(false);
    EXPECT_EQ(View.Closes, 0);
    EXPECT_TRUE(Album->Boots.empty());

    Album->BootFails = true;
    EXPECT_FALSE(Menu().UserCloseRequested());
    View.Answer(true);
    // The start was tried with 5 and threw, yet the menu closes: the exception must not escape
    // from the answer's callback.
    EXPECT_EQ(Album->Boots, std::vector<int>{5});
    EXPECT_EQ(View.Closes, 1);
}

// Back from the linkage page preselects the app; a mode the other app does not offer
// becomes rmNone and leaves Next disabled.
TEST_F(FirstMenuController, AppAndLinkageChoice)
{
    Album->Dekigata = true;
    StartAndPassTheCheck();
    ASSERT_EQ(Menu().MainMode(), mmSelectApp);
    EXPECT_FALSE(View.Next);
    // Next without a chosen app has no effect, even when called past the disabled button.
    Menu().DoNext();
    EXPECT_EQ(Menu().MainMode(), mmSelectApp);
    Menu().TargetAppChanged(tatNormal);
    EXPECT_TRUE(View.Next);
    Menu().DoNext();
    ASSERT_EQ(Menu().MainMode(), mmReady);
    EXPECT_TRUE(View.Back);
    Menu().RenkeiModeChanged(rmKokuban);
    EXPECT_TRUE(View.Next);

    Menu().DoBack();
    EXPECT_EQ(Menu().MainMode(), mmSelectApp);
    EXPECT_EQ(View.PageApp, tatNormal);
    EXPECT_TRUE(View.Next);
    Menu().TargetAppChanged(tatDekigata);
    Menu().DoNext();
    EXPECT_EQ(View.Title, QStringLiteral("連携する内容を選択してください。"));
    // rmKokuban was chosen for the blackboard app and is not carried over to the as-built page.
    // Next must stay disabled then, and a direct DoNext opens nothing.
    EXPECT_EQ(View.PageRenkei, rmNone);
    EXPECT_EQ(Menu().RenkeiMode(), rmNone);
    EXPECT_FALSE(View.Next);
    Menu().DoNext();
    EXPECT_TRUE(Wizards->Opened.empty());

    Menu().RenkeiModeChanged(rmDekigataChouhyou);
    Menu().DoNext();
    ASSERT_EQ(Wizards->Opened.size(), 1u);
    EXPECT_EQ(Wizards->Opened[0].Kind, TWizardKind::CreateChouhyou);
    EXPECT_EQ(Wizards->Opened[0].TargetAppType, tatDekigata);
}

// The tablet in use: the stored one while connected, else the AutoPlay start's device
// when it is a tablet, else the first tablet; the title says whether one is connected.
TEST_F(FirstMenuController, RefreshDevice)
{
    // In the first row usb:2 is second in the list and still wins, as it is the AutoPlay device.
    // In the second usb:9 is not connected, so the first tablet, usb:1, is taken.
    const struct {
        QString AutoPlay;
        QStringList Connected;
        QString Expected;
    } cases[] = {
        {QStringLiteral("usb:2"), {QStringLiteral("usb:1"), QStringLiteral("usb:2")}, QStringLiteral("usb:2")},
        {QStringLiteral("usb:9"), {QStringLiteral("usb:1")}, QStringLiteral("usb:1")},
        {QString(), {}, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Expected.toStdString());
        // A new controller forgets the device stored in the row before, which would otherwise win
        // while it is connected.
        FMenu.reset();
        Devices->AutoPlay = c.AutoPlay;
        Devices->Connected = c.Connected;
        StartAndPassTheCheck();
        EXPECT_EQ(Menu().DevicePnpId(), c.Expected);
        EXPECT_EQ(Menu().Connected(), !c.Expected.isEmpty());
        EXPECT_EQ(View.Title, c.Expected.isEmpty() ? QString() : QStringLiteral("端末に接続完了"));
    }
    // The stored device stays while it is connected.
    Devices->AutoPlay = QStringLiteral("usb:3");
    Devices->Connected = {QStringLiteral("usb:3"), QStringLiteral("usb:4")};
    Menu().RefreshDevice();
    EXPECT_EQ(Menu().DevicePnpId(), QStringLiteral("usb:3"));
    Devices->AutoPlay.clear();
    // With AutoPlay empty and the order turned round, a new choice would give usb:4. Getting usb:3
    // proves that the stored device is looked at first.
    Devices->Connected = {QStringLiteral("usb:4"), QStringLiteral("usb:3")};
    Menu().RefreshDevice();
    EXPECT_EQ(Menu().DevicePnpId(), QStringLiteral("usb:3"));
}
