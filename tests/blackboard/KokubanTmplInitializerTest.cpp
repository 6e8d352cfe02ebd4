/*
 * Runs the worker that prepares template folders and checks its progress reports, the types it
 * ends with and the images it writes. MakeFolder lays out raw folders under the template root, and
 * Run starts a worker, records each callback and returns once the worker object is gone. The
 * folders must exist before Run, since the worker finds them by looking through the root.
 */
#include "blackboard/KokubanTmplInitializer.h"

#include "album/LogCapture.h"
#include "blackboard/KokubanTmpl.h"
#include "blackboard/TmplServer.h"

#include <QPointer>
#include <gtest/gtest.h>

namespace {

using T = TKokubanTmplInitializer;
using TReport = std::pair<TKokubanTmplInitializerState, int>;

// A template folder supporting green, white and jet-black, with only the green and
// white foregrounds (jet-black falls back to the green one).
QString MakeFolder(const QString& root, const QString& name, const QByteArray& xml = ServedTmplXml(1, false))
{
    const QDir dir(QDir(root).filePath(name));
    QByteArray doc = xml;
    // A document without a closing colors tag, such as the broken one below, passes through
    // unchanged.
    doc.replace("</colors>", "<_ type=\"jetblack\" foreground=\"jetblack.png\"/></colors>");
    WriteTestFile(dir.filePath(QStringLiteral("template.xml")), doc);
    WriteTestFile(dir.filePath(QStringLiteral("black.png")), DrawPng(QColor(200, 30, 30), 1000, 750));
    // Alpha 128 lets about half of the board behind it show through.
    WriteTestFile(dir.filePath(QStringLiteral("white.png")), DrawPng(QColor(30, 30, 200, 128), 1000, 750));
    return dir.path();
}

class KokubanTmplInitializerTest : public ::testing::Test {
protected:
    std::vector<TReport> Run(TKokubanTypes* types)
    {
        std::vector<TReport> reports;
        QObject owner;
        bool ended = false;
        QPointer<T> worker = new T(&owner);
        worker->SetTargetAppType(tatNormal);
        worker->SetCallback([&](T* sender, TKokubanTmplInitializerState state, int progress) {
            reports.emplace_back(state, progress);
            // The types are fetched inside the final callback, while the sender still exists.
            if (state == ktisFinished || state == ktisFailed || state == ktisAborted) {
                *types = sender->InitializedTypes();
                ended = true;
            }
        });
        worker->Start();
        // The callback refers to locals of this method, so it must not return before the worker is
        // gone.
        EXPECT_TRUE(SpinUntil([&] { return ended && !worker; }));
        return reports;
    }

    TTestTmplStore FStore;
    TFakeClock FClock;
};

TEST_F(KokubanTmplInitializerTest, PreparesEachFolderNotYetPrepared)
{
    TLogCapture log(FStore.FRoot);
    const QString root = TKokubanTmpl::GetTmplsRootDir(tatNormal);
    const QString ready = MakeFolder(root, QStringLiteral("3"));
    // Prepared in advance, so this folder adds no progress step but its type still counts.
    T::SetupKokubanTmpl(tatNormal, ready);
    const QString fresh = MakeFolder(root, QStringLiteral("7"));
    const QString named = MakeFolder(root, QStringLiteral("abc"));
    const QString broken = MakeFolder(root, QStringLiteral("9"), "<template");
    QDir().mkpath(QDir(root).filePath(QStringLiteral("12")));  // no template: left alone

    TKokubanTypes types;
    // Names sort as text, so "12" comes before "7". Each of the four folders adds 100 / 4 = 25,
    // even the one without a template and the one that fails.
    const auto reports = Run(&types);

    // Four folders to look at: "12", "7", "9", "abc".
    EXPECT_EQ(reports, (std::vector<TReport>{{ktisStarted, 0}, {ktisInterim, 25}, {ktisInterim, 50}, {ktisInterim, 75},
                                             {ktisInterim, 100}, {ktisFinished, 0}}));
    // "abc" is prepared but its name is no type number, and 9 failed.
    EXPECT_EQ(types, (TKokubanTypes{3, 7}));
    EXPECT_TRUE(TKokubanTmpl::IsInitializedFolder(fresh));
    EXPECT_TRUE(TKokubanTmpl::IsInitializedFolder(named));
    EXPECT_FALSE(TKokubanTmpl::IsInitializedFolder(broken));
    EXPECT_TRUE(log.Text().contains(QStringLiteral("SetupKokubanTmpl(%1) is failed. (EXmlParseError").arg(broken)));

    const QDir dir(fresh);
    // The green board's files have the stem "black".
    for (const char* stem : {"black", "white", "jetBlack"}) {
        SCOPED_TRACE(stem);
        // The full size is kept, the middle image is half of it and the small one a fifth.
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("%1.jpg").arg(stem))).size(), QSize(1000, 750));
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("%1_m.jpg").arg(stem))).size(), QSize(500, 375));
        EXPECT_EQ(QImage(dir.filePath(QStringLiteral("%1_s.jpg").arg(stem))).size(), QSize(200, 150));
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("yellow.jpg"))));
    // Jet-black is the green foreground over the jet-black board.
    const QImage jet(dir.filePath(QStringLiteral("jetBlack_s.jpg")));
    EXPECT_GT(qRed(jet.pixel(100, 75)), 150);
    // The white board's own background shows through its half-transparent foreground.
    EXPECT_GT(qGreen(QImage(dir.filePath(QStringLiteral("white_s.jpg"))).pixel(100, 75)), 60);
}

TEST_F(KokubanTmplInitializerTest, AFolderParkedByAnInterruptedReplacementIsRestoredNotPrepared)
{
    TLogCapture log(FStore.FRoot);
    const QString root = TKokubanTmpl::GetTmplsRootDir(tatNormal);
    // Only the parked copy of 4 exists, so it gets its name back.
    const QString parked = MakeFolder(root, QStringLiteral("4.~old"));
    MakeFolder(root, QStringLiteral("8"));
    // Here 8 itself is in place, so the parked copy is surplus and is deleted.
    const QString stale = MakeFolder(root, QStringLiteral("8.~old"));

    TKokubanTypes types;
    Run(&types);
    EXPECT_EQ(types, (TKokubanTypes{4, 8}));
    EXPECT_FALSE(QFileInfo::exists(parked));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(TKokubanTmpl::IsInitializedFolder(QDir(root).filePath(QStringLiteral("4"))));
    EXPECT_TRUE(log.Text().contains(
        QStringLiteral("template folder %1 restored from an interrupted replacement").arg(QDir(root).filePath(QStringLiteral("4")))));
}

TEST_F(KokubanTmplInitializerTest, MissingRootFailsTheRun)
{
    // The 99 shows that a failed run overwrites the result with an empty set.
    TKokubanTypes types{99};
    const auto reports = Run(&types);
    EXPECT_EQ(reports, (std::vector<TReport>{{ktisStarted, 0}, {ktisFailed, 0}}));
    EXPECT_TRUE(types.empty());
}

}  // namespace
