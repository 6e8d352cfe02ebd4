#include "shell/Log.h"

#include "platform/Exception.h"
#include "platform/LogSink.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TC_DECLARE_EXCEPTION(ELogProbeError, Exception);

QByteArray Utf16(const QString& text)
{
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

QString DecodeLog(const QByteArray& bytes)
{
    EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    return QString(reinterpret_cast<const QChar*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
}

const QString kStartBanner = QStringLiteral(
    "////////////////////////////////////////////////////////////\r\n%1\tSTART\t%2\r\n"
    "-----------------------------------------\r\n");
const QString kEndBanner = QStringLiteral(
    "-----------------------------------------\r\n%1\tEND\r\n"
    "////////////////////////////////////////////////////////////\r\n");

class LogTest : public ::testing::Test {
protected:
    void SetUp() override { SetLogCommandLine(QStringLiteral("/opt/tc/TovelinConnect2020 mode=dekigata")); }
    void TearDown() override
    {
        CloseLogFile();
        SetLogCommandLine(QString());
    }

    QTemporaryDir FDir;
    TFakeClock FClock;  // 2026-04-01 09:30:15.123
};

}  // namespace

// The exact bytes of every writer: UTF-16LE with a byte-order mark, the banners, the
// time stamps, the line formats, and the lines that are skipped or lost.
TEST_F(LogTest, BytesOfEveryWriter)
{
    WriteLog(QStringLiteral("TBootUtils"), QStringLiteral("before open"));  // lost
    ASSERT_TRUE(OpenLogFile(FDir.path()));
    const QString path = FDir.filePath(QStringLiteral("20260401-093015.123.log"));
    EXPECT_EQ(LogFilePath(), path);

    FClock.Advance(1);
    WriteLogLine(QStringLiteral("plain line"));
    WriteLogLine(QString());  // skipped
    FClock.Advance(1000);
    WriteLog(QStringLiteral("TBootUtils"), QString());  // tag and a TAB
    WriteLog(QStringLiteral("TWinInetUtils.HttpPost"), QStringLiteral("工事黒板\r\n二行目"));
    WriteLogTagged(QStringLiteral("TCheck"), QString());  // skipped
    WriteLogTagged(QStringLiteral("TCheck"), QStringLiteral("tagged"));
    FClock.SetNow(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59, 7)));
    WriteLogException(QStringLiteral("TBaseForm.Next"), ELogProbeError(QStringLiteral("boom")));
    WriteLogFailed(QStringLiteral("Upload"), ELogProbeError(QStringLiteral("gone")));
    CloseLogFile();
    WriteLog(QStringLiteral("TBootUtils"), QStringLiteral("after close"));  // lost
    EXPECT_EQ(LogFilePath(), QString());

    const QString t0 = QStringLiteral("2026/04/01 09:30:15.123");
    const QString t1 = QStringLiteral("2026/04/01 09:30:15.124");
    const QString t2 = QStringLiteral("2026/04/01 09:30:16.124");
    const QString t3 = QStringLiteral("2026/12/31 23:59:59.007");
    const QString expected = kStartBanner.arg(t0, QStringLiteral("/opt/tc/TovelinConnect2020 mode=dekigata"))
        + t1 + QStringLiteral("\tplain line\r\n")
        + t2 + QStringLiteral("\tTBootUtils\t\r\n")
        + t2 + QStringLiteral("\tTWinInetUtils.HttpPost\t工事黒板\r\n二行目\r\n")
        + t2 + QStringLiteral("\tTCheck\ttagged\r\n")
        + t3 + QStringLiteral("\tTBaseForm.Next : ELogProbeError Raised ( boom )\r\n")
        + t3 + QStringLiteral("\tUpload is Failed. ( ELogProbeError Raised ( gone ) )\r\n")
        + kEndBanner.arg(t3);
    EXPECT_EQ(ReadTestFile(path), QByteArray("\xFF\xFE", 2) + Utf16(expected));
}

// Lines of the platform layer written while no log is open (a damaged settings file
// found at start-up) are written into the log when it opens, with their own time; a
// bounded number of them.
TEST_F(LogTest, PlatformLinesBeforeTheLogOpensAreWrittenWhenItOpens)
{
    platform::SetLogSink(nullptr);
    platform::Log(QStringLiteral("TRegistry"), QStringLiteral("damaged settings file a"));
    FClock.Advance(1);
    for (int i = 1; i < platform::MaxPendingLines + 5; ++i)
        platform::Log(QStringLiteral("TRegistry"), QStringLiteral("line %1").arg(i));
    FClock.Advance(1000);
    ASSERT_TRUE(OpenLogFile(FDir.path(), QStringLiteral("early.log")));
    CloseLogFile();

    const QString log = DecodeLog(ReadTestFile(FDir.filePath(QStringLiteral("early.log"))));
    const QString opened = QStringLiteral("2026/04/01 09:30:16.124");
    EXPECT_TRUE(log.startsWith(kStartBanner.arg(opened, QStringLiteral("/opt/tc/TovelinConnect2020 mode=dekigata"))
                               + QStringLiteral("2026/04/01 09:30:15.123\tTRegistry\tdamaged settings file a\r\n")
                               + QStringLiteral("2026/04/01 09:30:15.124\tTRegistry\tline 1\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tline %1\r\n").arg(platform::MaxPendingLines - 1)));
    EXPECT_FALSE(log.contains(QStringLiteral("\tline %1\r\n").arg(platform::MaxPendingLines)));
    EXPECT_TRUE(log.contains(opened + QStringLiteral("\tLog\t5 earlier lines were dropped before the log opened\r\n")));
}

// Reopening an existing file appends; the byte-order mark stays the file's first two
// bytes and appears nowhere else.
TEST_F(LogTest, ReopenWritesByteOrderMarkOnlyOnce)
{
    const QString name = QStringLiteral("same.log");
    ASSERT_TRUE(OpenLogFile(FDir.path(), name));
    WriteLog(QStringLiteral("T"), QStringLiteral("first run"));
    CloseLogFile();
    ASSERT_TRUE(OpenLogFile(FDir.path(), name));
    WriteLog(QStringLiteral("T"), QStringLiteral("second run"));
    CloseLogFile();

    const QByteArray bytes = ReadTestFile(FDir.filePath(name));
    EXPECT_EQ(bytes.count(QByteArray("\xFF\xFE", 2)), 1);
    const QString text = DecodeLog(bytes);
    EXPECT_EQ(text.count(QStringLiteral("\tSTART\t")), 2);
    EXPECT_LT(text.indexOf(QStringLiteral("first run")), text.indexOf(QStringLiteral("second run")));
}

// Without a usable folder or file the program runs on without a log.
TEST_F(LogTest, NoLogWhenFolderMissingOrFileCannotBeOpened)
{
    EXPECT_FALSE(OpenLogFile(FDir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(QFile::exists(FDir.filePath(QStringLiteral("missing"))));

    // A folder standing where the file should be: the file cannot be opened.
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("blocked.log")));
    EXPECT_FALSE(OpenLogFile(FDir.path(), QStringLiteral("blocked.log")));
    EXPECT_EQ(LogFilePath(), QString());
    WriteLog(QStringLiteral("T"), QStringLiteral("dropped"));
    CloseLogFile();
    EXPECT_TRUE(QFileInfo(FDir.filePath(QStringLiteral("blocked.log"))).isDir());
}

// With 20 old log files the start deletes the 6 oldest by file time (not by name),
// keeps 14 and creates the fifteenth; other files and folders stay.
TEST_F(LogTest, RotationKeepsNewestFourteenByFileTime)
{
    const QDateTime base(QDate(2025, 1, 1), QTime(8, 0));
    QStringList newest;
    for (int i = 0; i < 20; ++i) {
        // Names run against the times, so sorting by name would delete the wrong ones.
        const QString name = QStringLiteral("%1.log").arg(100 - i);
        QFile f(FDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.flush();
        const int age = (i * 7) % 20;  // a permutation of 0..19 (hours)
        ASSERT_TRUE(f.setFileTime(base.addSecs(-3600 * age), QFileDevice::FileModificationTime));
        if (age < 14)
            newest << name;
    }
    ASSERT_TRUE(QDir(FDir.path()).mkdir(QStringLiteral("folder.log")));
    QFile other(FDir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.close();

    ASSERT_TRUE(OpenLogFile(FDir.path()));
    QStringList remaining = QDir(FDir.path()).entryList({QStringLiteral("*.log")}, QDir::Files);
    EXPECT_EQ(remaining.size(), 15);
    remaining.removeOne(QStringLiteral("20260401-093015.123.log"));
    newest.sort();
    remaining.sort();
    EXPECT_EQ(remaining, newest);
    EXPECT_TRUE(QFileInfo(FDir.filePath(QStringLiteral("folder.log"))).isDir());
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("notes.txt"))));
}

// Eight threads logging at once give whole lines, each thread's lines in its order.
TEST_F(LogTest, EightThreadsWriteWholeLines)
{
    ASSERT_TRUE(OpenLogFile(FDir.path(), QStringLiteral("threads.log")));
    constexpr int kThreads = 8;
    constexpr int kLines = 200;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t] {
            for (int i = 0; i < kLines; ++i)
                WriteLog(QStringLiteral("TThread%1").arg(t), QStringLiteral("line %1 工事黒板 %2").arg(i).arg(QString(40, QChar(u'a' + t))));
        }));
        threads.back()->start();
    }
    for (auto& th : threads)
        th->wait();
    CloseLogFile();

    const QString text = DecodeLog(ReadTestFile(FDir.filePath(QStringLiteral("threads.log"))));
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QRegularExpression pattern(QStringLiteral(
        "^2026/04/01 09:30:15\\.123\tTThread(\\d)\tline (\\d+) 工事黒板 ([a-h])\\3{39}$"));
    int next[kThreads] = {};
    int count = 0;
    for (const QString& line : lines) {
        const auto m = pattern.match(line);
        if (!m.hasMatch())
            continue;  // banners
        const int t = m.captured(1).toInt();
        ASSERT_EQ(m.captured(3).at(0), QChar(u'a' + t)) << line.toStdString();
        ASSERT_EQ(m.captured(2).toInt(), next[t]++) << line.toStdString();
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
    EXPECT_EQ(lines.size(), kThreads * kLines + 6);  // START and END banners: three lines each
}

// A process without a log of its own (a second start) adds its line to the newest
// log of the folder, the running instance's, while that one keeps writing; a folder
// without a log gets nothing.
TEST_F(LogTest, AnotherProcessAppendsToTheNewestLog)
{
    EXPECT_FALSE(AppendToLatestLog(FDir.path(), QStringLiteral("SecondStart"), QStringLiteral("nobody")));
    EXPECT_TRUE(QDir(FDir.path()).entryList(QDir::Files).isEmpty());

    ASSERT_TRUE(OpenLogFile(FDir.path(), QStringLiteral("older.log")));
    CloseLogFile();
    QFile older(FDir.filePath(QStringLiteral("older.log")));
    ASSERT_TRUE(older.open(QIODevice::ReadWrite));
    ASSERT_TRUE(older.setFileTime(QDateTime::currentDateTime().addDays(-1), QFileDevice::FileModificationTime));
    older.close();
    ASSERT_TRUE(OpenLogFile(FDir.path(), QStringLiteral("newest.log")));
    const QByteArray olderBytes = [&] {
        QFile f(FDir.filePath(QStringLiteral("older.log")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    EXPECT_TRUE(AppendToLatestLog(FDir.path(), QStringLiteral("SecondStart"), QStringLiteral("gave up")));
    WriteLog(QStringLiteral("TFirstMenuForm"), QStringLiteral("still here"));
    CloseLogFile();
    QFile newest(FDir.filePath(QStringLiteral("newest.log")));
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    const QString text = DecodeLog(newest.readAll());
    const QString t = QStringLiteral("2026/04/01 09:30:15.123");
    EXPECT_TRUE(text.contains(QStringLiteral("%1\tSecondStart\tgave up\r\n%1\tTFirstMenuForm\tstill here\r\n").arg(t)))
        << text.toStdString();
    QFile olderAgain(FDir.filePath(QStringLiteral("older.log")));
    ASSERT_TRUE(olderAgain.open(QIODevice::ReadOnly));
    EXPECT_EQ(olderAgain.readAll(), olderBytes);
}
