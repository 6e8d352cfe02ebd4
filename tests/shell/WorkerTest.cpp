#include "shell/Worker.h"

#include "support/TestEnv.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A job driven by the test through a few flags.
class TProbeWorker : public TWorker {
public:
    using TWorker::TWorker;

    std::function<void(TProbeWorker*)> Body;
    std::atomic<bool>* SendResult = nullptr;

    bool Send(std::function<void()> fn) { return SendToMain(std::move(fn)); }
    void Post(std::function<void()> fn) { PostToMain(std::move(fn)); }
    bool Nap(int ms) { return SleepUnlessTerminated(ms); }

protected:
    void Execute() override
    {
        if (Body)
            Body(this);
    }
};

}  // namespace

TEST(WorkerTest, ReportsOnMainThreadAndFreesItself)
{
    QObject owner;
    std::atomic<int> posted{0};
    bool terminated = false;
    bool sendRan = false;
    auto* w = new TProbeWorker(&owner);
    QPointer<TWorker> handle(w);
    w->Body = [&](TProbeWorker* self) {
        self->Post([&] {
            EXPECT_EQ(QThread::currentThread(), qApp->thread());
            ++posted;
        });
        sendRan = self->Send([&] { EXPECT_EQ(QThread::currentThread(), qApp->thread()); });
    };
    w->SetOnTerminate([&](TWorker* sender) {
        EXPECT_FALSE(sender->Failed());
        terminated = true;
    });
    w->Start();
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_EQ(posted.load(), 1);
    EXPECT_TRUE(sendRan);
    EXPECT_TRUE(terminated);
}

TEST(WorkerTest, ExceptionInJobIsReportedAsFailure)
{
    QObject owner;
    QString cls, msg;
    bool failed = false;
    auto* w = new TProbeWorker(&owner);
    QPointer<TWorker> handle(w);
    w->Body = [](TProbeWorker*) { throw EConvertError(QStringLiteral("bad number")); };
    w->SetOnTerminate([&](TWorker* sender) {
        failed = sender->Failed();
        cls = sender->ErrorClassName();
        msg = sender->ErrorMessage();
    });
    w->Start();
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_TRUE(failed);
    EXPECT_EQ(cls, QStringLiteral("EConvertError"));
    EXPECT_EQ(msg, QStringLiteral("bad number"));
}

TEST(WorkerTest, OwnerDestroyedWhileJobWaitsInBlockingHandOver)
{
    auto owner = std::make_unique<QObject>();
    std::atomic<bool> waiting{false};
    std::atomic<int> sendResult{-1};
    bool mainRan = false;
    bool reported = false;
    auto* w = new TProbeWorker(owner.get());
    QPointer<TWorker> handle(w);
    w->Body = [&](TProbeWorker* self) {
        waiting = true;
        sendResult = self->Send([&] { mainRan = true; }) ? 1 : 0;
    };
    w->SetOnTerminate([&](TWorker*) { reported = true; });
    w->Start();
    // The main thread does not turn the loop: the hand-over stays pending until the
    // owner is gone, and then it must return without running.
    while (!waiting.load())
        QThread::msleep(1);
    QThread::msleep(30);
    owner.reset();
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_EQ(sendResult.load(), 0);
    EXPECT_FALSE(mainRan);
    EXPECT_FALSE(reported);
}

TEST(WorkerTest, NoReportAfterTerminate)
{
    QObject owner;
    std::atomic<bool> go{false};
    int reports = 0;
    bool terminated = false;
    auto* w = new TProbeWorker(&owner);
    QPointer<TWorker> handle(w);
    w->Body = [&](TProbeWorker* self) {
        while (!go.load())
            QThread::msleep(1);
        self->Post([&] { ++reports; });
        EXPECT_FALSE(self->Send([&] { ++reports; }));
    };
    w->SetOnTerminate([&](TWorker*) { terminated = true; });
    w->Start();
    w->Terminate();
    go = true;
    ASSERT_TRUE(SpinUntil([&] { return handle.isNull(); }));
    EXPECT_EQ(reports, 0);
    EXPECT_FALSE(terminated);
}

TEST(WorkerTest, ExitWithLiveJobsEndsInBoundedTime)
{
    QObject owner;
    std::vector<QPointer<TWorker>> handles;
    for (int i = 0; i < 4; ++i) {
        auto* w = new TProbeWorker(&owner);
        // A job that only stops when terminated; it sleeps on the real clock in
        // short slices, as every waiting job does.
        w->Body = [](TProbeWorker* self) {
            while (self->Nap(50)) {
            }
        };
        handles.emplace_back(w);
        w->Start();
    }
    EXPECT_TRUE(TWorker::TerminateAll(5000));
    for (auto& h : handles) {
        ASSERT_FALSE(h.isNull());
        EXPECT_TRUE(h->isFinished());
    }
    ASSERT_TRUE(SpinUntil([&] {
        for (auto& h : handles)
            if (!h.isNull())
                return false;
        return true;
    }));
}

// Many blocking hand-overs in a row against a main thread that is busy with other
// events: every answer must wake the waiting worker. The wait has no time-out of its
// own, so a single lost wake-up leaves the job stuck and the spin below runs out.
TEST(WorkerTest, NoBlockingHandOverLosesItsWakeUp)
{
    constexpr int kReports = 5000;
    QObject owner;
    std::atomic<int> sent{0};
    int ran = 0;
    auto* w = new TProbeWorker(&owner);
    QPointer<TWorker> handle(w);
    w->Body = [&](TProbeWorker* self) {
        for (int i = 0; i < kReports && self->Send([&] { ++ran; }); ++i)
            ++sent;
    };
    w->Start();
    // Keep other events queued on the main thread, so answers land at every point
    // of the worker's check-then-wait.
    QTimer busy;
    QObject::connect(&busy, &QTimer::timeout, [] {
        for (int i = 0; i < 50; ++i)
            QMetaObject::invokeMethod(qApp, [] {}, Qt::QueuedConnection);
    });
    busy.start(0);
    const bool ended = SpinUntil([&] { return handle.isNull(); }, 120000);
    busy.stop();
    if (!ended && handle)
        handle->Terminate();
    ASSERT_TRUE(ended) << "stuck after " << sent.load() << " reports";
    EXPECT_EQ(sent.load(), kReports);
    EXPECT_EQ(ran, kReports);
}
