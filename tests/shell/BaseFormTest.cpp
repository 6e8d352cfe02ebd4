#include "shell/ui/BaseForm.h"

#include "shell/BootUtils.h"
#include "shell/Log.h"
#include "shell/PellaroErrors.h"
#include "shell/PellaroRestarter.h"
#include "shell/ui/ProgressForm2.h"
#include "shell/ui/SkinStyle.h"
#include "shell/ui/SuppotInfoForm2.h"
#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {

// A window whose close hooks answer as told and record that they were asked.
class THookForm : public TBaseForm {
public:
    bool Allow = true;
    QStringList Asked;
    int Closed = 0;
    std::function<void()> OnNext;

    THookForm() { connect(this, &TBaseForm::closed, this, [this] { ++Closed; }); }

protected:
    void DoNext() override
    {
        if (OnNext)
            OnNext();
    }
    void CanCloseOnProcessExists(bool& c) override { Ask(c, "ProcessExists"); }
    void CanCloseOnCloudUpdated(bool& c) override { Ask(c, "CloudUpdated"); }
    void CanCloseOnCloudBusy(bool& c) override { Ask(c, "CloudBusy"); }
    void CanCloseOnRenkeiVersion(bool& c) override { Ask(c, "RenkeiVersion"); }

private:
    void Ask(bool& c, const char* name)
    {
        EXPECT_TRUE(c);
        Asked.append(QLatin1String(name));
        c = Allow;
    }
};

// Answers every message with its only button and keeps the texts.
class TMessageAnswers {
public:
    TMessageAnswers()
    {
        SetConfirmAsker([this](const TConfirmRequest& r) -> std::optional<bool> {
            Texts.append(r.Text);
            EXPECT_TRUE(r.OneButton);
            return true;
        });
    }
    ~TMessageAnswers()
    {
        SetConfirmAsker({});
        CloseConfirmDialog();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QStringList Texts;
};

void Turn()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

template <typename E>
std::exception_ptr Make()
{
    return std::make_exception_ptr(E(QStringLiteral("failed")));
}

QString ReadLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = f.readAll().mid(2);
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

TC_DECLARE_EXCEPTION(EOtherCommandError, EPellaroCommandError);

}  // namespace

// Each exception reaching the newest window: its message, whether the window closes,
// which hook it asks and whether the album product is started again.
TEST(BaseFormTest, ExceptionTable)
{
    TTestDataRoot root;
    TFakeClock clock;
    int boots = 0;
    SetPellaroProcessHooks({[] { return false; }, [&] { ++boots; }});
    const QString command = BaseFormErrorText(TBaseFormError::Command);
    const struct {
        const char* Name;
        std::exception_ptr Error;
        bool Allow;
        QString Text;
        QString Hook;
        bool Closes;
        int Boots;
        bool NeedUpdate;
    } cases[] = {
        {"lock busy", Make<EPellaroLockBusyError>(), true,
         QStringLiteral("共有された工事を他のPCで使用中です。\r\n共有された工事を使用しているPCで\r\nPellaroを終了させてから実行してください。"),
         {}, true, 0, false},
        {"box timeout", Make<EPellaroBoxTimeoutError>(), true,
         QStringLiteral("共有された工事の同期がタイムアウトに\r\nよって失敗しました。\r\n少し時間をおいてから再度実行してください。"),
         {}, true, 0, false},
        {"process exists", Make<EPellaroProcessExistsError>(), true,
         QStringLiteral("Pellaroを終了させてから\r\n再度実行してください。"), QStringLiteral("ProcessExists"), true, 0, false},
        {"process exists, stay", Make<EPellaroProcessExistsError>(), false,
         QStringLiteral("Pellaroを終了させてから\r\n再度実行してください。"), QStringLiteral("ProcessExists"), false, 0, false},
        {"cloud updated", Make<EPellaroCloudUpdatedError>(), true,
         BaseFormErrorText(TBaseFormError::CloudUpdated), QStringLiteral("CloudUpdated"), true, 1, false},
        {"cloud updated, stay", Make<EPellaroCloudUpdatedError>(), false,
         BaseFormErrorText(TBaseFormError::CloudUpdated), QStringLiteral("CloudUpdated"), false, 0, false},
        {"cloud busy", Make<EPellaroCloudBusyError>(), true, BaseFormErrorText(TBaseFormError::CloudBusy),
         QStringLiteral("CloudBusy"), true, 0, false},
        {"renkei version", Make<EPellaroRenkeiVersionError>(), true,
         QStringLiteral("使用しているPellaroのバージョンに\r\n対応していないため、\r\nアップデートを行ってください。"),
         QStringLiteral("RenkeiVersion"), true, 0, true},
        {"renkei version, stay", Make<EPellaroRenkeiVersionError>(), false,
         BaseFormErrorText(TBaseFormError::RenkeiVersion), QStringLiteral("RenkeiVersion"), false, 0, false},
        {"command", Make<EPellaroCommandError>(), true,
         QStringLiteral("予期せぬPellaroとの連携エラーが発生しました。\r\nPellaroとTovelinConnectの両方を終了させてから\r\n再度実行してください。"),
         {}, true, 0, false},
        {"other command", Make<EOtherCommandError>(), true, command, {}, true, 0, false},
        {"unexpected", Make<EConvertError>(), true,
         QStringLiteral("予期せぬ連携エラーが発生しました。\r\n\r\n(EConvertError raised.)"), {}, false, 0, false},
        {"std", std::make_exception_ptr(std::runtime_error("x")), true,
         QStringLiteral("予期せぬ連携エラーが発生しました。\r\n\r\n(std::exception raised.)"), {}, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TMessageAnswers answers;
        boots = 0;
        THookForm form;
        form.Allow = c.Allow;
        TBaseForm::RouteException(c.Error);
        Turn();
        EXPECT_EQ(answers.Texts, QStringList{c.Text});
        EXPECT_EQ(form.Asked, c.Hook.isEmpty() ? QStringList() : QStringList{c.Hook});
        EXPECT_EQ(form.Closed, c.Closes ? 1 : 0);
        EXPECT_EQ(boots, c.Boots);
        EXPECT_EQ(form.NeedUpdateConnect(), c.NeedUpdate);
        EXPECT_EQ(form.Progress(), nullptr);
    }
    SetPellaroProcessHooks({});
}

// The newest window handles what reaches the event loop; when it is gone the one
// before takes over. An unexpected exception writes one log line naming the window.
TEST(BaseFormTest, TheNewestWindowHandlesAndLogsTheUnexpected)
{
    TTestDataRoot root;
    const QString dir = root.FilePath(QStringLiteral("log"));
    QDir().mkpath(dir);
    OpenLogFile(dir, QStringLiteral("t.log"));
    TMessageAnswers answers;
    THookForm first;
    {
        THookForm second;
        EXPECT_EQ(TBaseForm::Newest(), &second);
        TBaseForm::Guarded([] { throw EPellaroCommandError(QStringLiteral("x")); });
        Turn();
        EXPECT_EQ(second.Closed, 1);
        EXPECT_EQ(first.Closed, 0);
    }
    EXPECT_EQ(TBaseForm::Newest(), &first);
    TBaseForm::Guarded([] { throw EConvertError(QStringLiteral("bad number")); });
    Turn();
    EXPECT_EQ(first.Closed, 0);
    CloseLogFile();
    const QStringList lines = ReadLog(dir + QStringLiteral("/t.log")).split(QStringLiteral("\r\n")).filter(QStringLiteral("EConvertError"));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains(QStringLiteral("\tTBaseForm : EConvertError Raised ( bad number )"))) << lines[0].toStdString();
}

// The restart waits 100 ms per pass while the album product still runs, then starts
// it; after 100 passes it gives up.
TEST(BaseFormTest, RestartLoop)
{
    const struct {
        int RunningPasses;
        bool Started;
        int Sleeps;
        int LastProgress;
    } cases[] = {{0, true, 0, 100}, {3, true, 3, 100}, {100, true, 100, 100}, {1000, false, 100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.RunningPasses);
        TFakeClock clock;
        int probes = 0;
        int boots = 0;
        QList<int> progress;
        const bool started = TPellaroRestarter::Run({[&] { return probes++ < c.RunningPasses; }, [&] { ++boots; }},
                                                    [&](int v) { progress.append(v); });
        EXPECT_EQ(started, c.Started);
        EXPECT_EQ(boots, c.Started ? 1 : 0);
        EXPECT_EQ(clock.SleepCount(), c.Sleeps);
        EXPECT_EQ(clock.SleptMs(), c.Sleeps * 100);
        ASSERT_FALSE(progress.isEmpty());
        EXPECT_EQ(progress.last(), c.LastProgress);
        EXPECT_EQ(progress.size(), c.Sleeps + (c.Started ? 1 : 0));
    }
}

// A click on Next while the first Next still turns a message loop is ignored; the
// guard is released afterwards, also when the action raised.
TEST(BaseFormTest, AReentrantNextIsRefused)
{
    TMessageAnswers answers;
    THookForm form;
    form.show();
    int runs = 0;
    form.OnNext = [&] {
        ++runs;
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
            QTest::mouseClick(form.PBNext, Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
    };
    QTest::mouseClick(form.PBNext, Qt::LeftButton);
    EXPECT_EQ(runs, 1);

    form.OnNext = [&] {
        ++runs;
        throw EConvertError(QStringLiteral("x"));
    };
    form.ClickNext();
    form.ClickNext();
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(form.TryBeginAction());
    form.EndAction();
}

// A start-up command while the window is open: nothing without a pending command;
// without a job the window closes holding the job semaphore; during a job the busy
// message names the command and the command is dropped.
TEST(BaseFormTest, CommandReceived)
{
    TTestDataRoot root;
    THookForm form;
    form.CommandReceived();
    EXPECT_EQ(form.Closed, 0);

    TBootUtils::SetCmdLineData(QStringLiteral("\"mode=createBlackboard\",\"constructionId=5\""));
    ASSERT_TRUE(IsCommandPending());
    ASSERT_TRUE(form.TryBeginJob());
    form.CommandReceived();
    EXPECT_EQ(form.Closed, 0);
    EXPECT_FALSE(IsCommandPending());
    ASSERT_NE(form.CmdReceivedForm(), nullptr);
    EXPECT_EQ(form.CmdReceivedForm()->Title(),
              QStringLiteral("TovelinConnectがデータ転送中のため\r\n黒板の作成ができません。\r\n転送が終わってから、再度お試しください。"));
    EXPECT_TRUE(form.CmdReceivedForm()->OneButton());
    // A second refusal while the first is shown opens no second dialog.
    TConfilmDialogForm* shown = form.CmdReceivedForm();
    TBootUtils::SetCmdLineData(QStringLiteral("\"mode=registerPhoto\",\"constructionId=5\""));
    form.CommandReceived();
    EXPECT_EQ(form.CmdReceivedForm(), shown);
    EXPECT_EQ(form.findChildren<TConfilmDialogForm*>().size(), 1);
    shown->CloseWith(true);
    EXPECT_EQ(form.CmdReceivedForm(), nullptr);

    form.EndJob();
    TBootUtils::SetCmdLineData(QStringLiteral("\"mode=registerPhoto\",\"constructionId=5\""));
    form.CommandReceived();
    EXPECT_EQ(form.Closed, 1);
    EXPECT_TRUE(form.JobRunning());
    EXPECT_TRUE(IsCommandPending());
    TBootUtils::ClearCommand();
}

// The progress overlay: a second show keeps the first title; the setters do nothing
// while it is hidden; the window keeps its size while it is shown.
TEST(BaseFormTest, ProgressOverlay)
{
    THookForm form;
    form.show();
    form.SetProgress(40);
    EXPECT_EQ(form.Progress(), nullptr);
    form.ShowProgress(QStringLiteral("一つ目"));
    form.ShowDummyProgress(QStringLiteral("二つ目"), 5);
    ASSERT_NE(form.Progress(), nullptr);
    EXPECT_EQ(form.Progress()->TitleLines(), QStringList{QStringLiteral("一つ目")});
    EXPECT_EQ(form.Progress()->DummyTicker(), nullptr);
    EXPECT_EQ(form.Progress()->geometry(), form.rect());
    EXPECT_TRUE(TOwnerResizeLock::IsLocked(&form));
    form.SetProgressWithTitle(30, QStringLiteral("三つ目\r\n四"));
    EXPECT_EQ(form.Progress()->Value(), 30);
    EXPECT_EQ(form.Progress()->TitleLines(), (QStringList{QStringLiteral("三つ目"), QStringLiteral("四")}));
    form.HideProgress();
    EXPECT_EQ(form.Progress(), nullptr);
    EXPECT_FALSE(TOwnerResizeLock::IsLocked(&form));
}

// The skin: separators only when asked for; Back is not drawn while disabled, Next
// draws its disabled image; a long title ends in an ellipsis before Help.
TEST(BaseFormTest, SkinAndTitle)
{
    THookForm form;
    form.show();
    const QPoint sepa(5, TBaseForm::kMarginTop + 55 + 20);
    const QRgb without = form.grab().toImage().pixel(sepa);
    form.SetNeedSepalate(true);
    const QRgb with = form.grab().toImage().pixel(sepa);
    EXPECT_NE(with, without);

    const QPoint back = form.PBBack->geometry().center();
    const QPoint next = form.PBNext->geometry().center() + QPoint(30, 0);
    const QImage enabled = form.grab().toImage();
    form.SetBtnBackEnabled(false);
    form.SetBtnNextEnabled(false);
    const QImage disabled = form.grab().toImage();
    form.PBBack->hide();
    form.PBNext->hide();
    const QImage hidden = form.grab().toImage();
    EXPECT_NE(enabled.pixel(back), disabled.pixel(back));
    EXPECT_EQ(disabled.pixel(back), hidden.pixel(back));
    EXPECT_NE(enabled.pixel(next), disabled.pixel(next));
    EXPECT_NE(disabled.pixel(next), hidden.pixel(next));
    form.PBBack->show();
    form.PBNext->show();

    const QString title(200, u'工');
    form.SetTitle(title);
    EXPECT_EQ(form.Title(), title);
    EXPECT_TRUE(form.LabelTitle->text().endsWith(u'…'));
    EXPECT_LE(form.LabelTitle->geometry().right(), form.PBHelp->x() - 16);
    EXPECT_EQ(form.TitleColor(), QColor(Qt::white));
    EXPECT_EQ(form.LabelPadVersion->text(), QStringLiteral("Version ") + form.Version());
}

// A page's grid takes the skin's scroll bars and header colours from the window: a dark
// groove, never the platform's light one, and light grey headers with grey text.
TEST(BaseFormTest, ScrollBarsAndHeadersOfThePagesFollowTheSkin)
{
    THookForm form;
    auto* grid = new QTableWidget(40, 12, &form);
    grid->setGeometry(form.ContentRect());
    form.show();
    QApplication::processEvents();
    QScrollBar* bar = grid->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(0);
    const QImage shot = form.grab().toImage();
    // The groove near the bar's bottom end, below the handle.
    const QPoint groove = bar->mapTo(&form, QPoint(bar->width() / 2, bar->height() - 4));
    EXPECT_EQ(QColor(shot.pixel(groove)), TSkinColors::Window());
    QHeaderView* header = grid->horizontalHeader();
    const QPoint section = header->mapTo(&form, QPoint(header->sectionPosition(1) + 3, 3));
    EXPECT_EQ(QColor(shot.pixel(section)), TSkinColors::FixedBack());
}

// Every close attempt closes the window's confirm dialog (without its callback) and
// the support overlay; the close itself is never refused.
TEST(BaseFormTest, ClosingClosesItsOverlays)
{
    THookForm form;
    form.show();
    bool called = false;
    ShowConfirmDialog(&form, QStringLiteral("削除しますか？"), false, 0, [&](TConfilmDialogForm*, bool) { called = true; });
    QTest::mouseClick(form.PBHelp, Qt::LeftButton);
    ASSERT_NE(SharedConfirmDialog(), nullptr);
    ASSERT_NE(TSuppotInfoForm2::Current(), nullptr);
    EXPECT_TRUE(form.close());
    EXPECT_EQ(SharedConfirmDialog(), nullptr);
    EXPECT_EQ(TSuppotInfoForm2::Current(), nullptr);
    EXPECT_EQ(form.Closed, 1);
    Turn();
    EXPECT_FALSE(called);
}
