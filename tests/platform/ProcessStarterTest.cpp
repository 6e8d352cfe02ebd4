/*
 * Checks the two ways of starting something outside the program: a detached process with given
 * arguments and folder, and the desktop's opener. In both, the started program writes down what it
 * received, and the test polls for those files with SpinUntil, because a detached process cannot
 * be waited for. The comparison then shows whether anything was split, expanded or rewritten on
 * the way.
 */
#include "platform/ProcessStarter.h"

#include "PeerProcess.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(ProcessStarter, StartsDetachedWithArgumentsAsTheyStand)
{
    TTestDataRoot root;
    const QString work = root.FilePath(QStringLiteral("work dir"));
    ASSERT_TRUE(QDir().mkpath(work));
    const QString record = root.FilePath(QStringLiteral("record.txt"));
    // A shell would split the blank, strip the quotes, expand the variable and end the command at
    // ";".
    const QStringList args = {QStringLiteral("a b"), QStringLiteral("\"quoted\""), QStringLiteral("$HOME;x"),
                              QStringLiteral("工事")};
    qint64 pid = 0;
    ASSERT_TRUE(TProcessStarter::Instance().StartDetached(PeerProgram(), QStringList{QStringLiteral("record"), record} + args,
                                                          work, &pid));
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(SpinUntil([&] { return QFile::exists(record); }));
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The record holds the working folder on its first line, then one argument per line.
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split(u'\n'), QStringList{work} + args);

    // A program that cannot be found and an empty name both give false.
    EXPECT_FALSE(TProcessStarter::Instance().StartDetached(root.FilePath(QStringLiteral("no-such-program")), {}));
    EXPECT_FALSE(TProcessStarter::Instance().StartDetached(QString(), {}));
}

TEST(ProcessStarter, OpensAddressesAsTheyStandAndPathsMadeAbsolute)
{
    TTestDataRoot root;
    const QString opened = root.FilePath(QStringLiteral("opened"));
    ASSERT_TRUE(QDir().mkpath(opened));
    TEnvVar dir("TC_FAKE_XDG_OPEN_DIR", opened.toUtf8());
    // The fake xdg-open comes first in PATH and so wins over an installed one.
    TEnvVar path("PATH", QByteArrayLiteral(TC_FAKES_BIN_DIR "/xdg-open:") + qgetenv("PATH"));

    // Relative paths are taken from the current folder, even one that reads like an
    // address.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(root.Path()));
    // Taken while the folder is changed, so the expected paths stay right after it is restored.
    const QDir here = QDir::current();
    QFile(root.FilePath(QStringLiteral("a:b 工事.pdf"))).open(QIODevice::WriteOnly);
    const QStringList requests = {QStringLiteral("https://example.com/help?type=faq&T=1 2"),
                                  QStringLiteral("mailto:support@example.com"), QStringLiteral("-rf"),
                                  QStringLiteral("a:b 工事.pdf")};
    for (const QString& request : requests)
        EXPECT_TRUE(TProcessStarter::Instance().OpenWithDesktop(request)) << request.toStdString();
    EXPECT_FALSE(TProcessStarter::Instance().OpenWithDesktop(QString()));
    // The current folder belongs to the whole process, so later tests would otherwise start in
    // this one's data folder.
    QDir::setCurrent(previous);

    const auto files = [&] { return QDir(opened).entryList({QStringLiteral("*.txt")}, QDir::Files); };
    ASSERT_TRUE(SpinUntil([&] { return files().size() == requests.size(); }));
    // A set, because the order of the files says nothing about the order of the requests.
    QSet<QString> got;
    for (const QString& name : files()) {
        QFile f(opened + u'/' + name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        got.insert(QString::fromUtf8(f.readAll()));
    }
    // Addresses arrive unchanged, even with a blank inside; "-rf" arrives as an absolute path, so
    // the opener cannot take it for an option.
    const QSet<QString> expected = {requests[0] + u'\n', requests[1] + u'\n',
                                    here.absoluteFilePath(QStringLiteral("-rf")) + u'\n',
                                    here.absoluteFilePath(QStringLiteral("a:b 工事.pdf")) + u'\n'};
    EXPECT_EQ(got, expected);
}

}  // namespace
