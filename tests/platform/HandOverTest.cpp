/*
 * Checks how a second process hands a block of bytes to the running instance and gets a 32-bit
 * number back. THandOverServer listens on a local socket found by name and passes a block to its
 * handler, whose result travels back as the return value of THandOverClient::Send; no value means
 * that nobody answered. TPeer runs the other side as a real process, and TInstanceLock decides who
 * may serve, so a successor takes the lock before it listens.
 */
#include "platform/HandOver.h"

#include "platform/Folders.h"
#include "platform/InstanceLock.h"
#include "PeerProcess.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QThread>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

const QString kName = QStringLiteral("{9D3E4A61-7C2B-4E08-B5F1-2A6C90D8E47F}");

TEST(HandOver, BlockFromAnotherProcessReachesTheHandlerOnTheMainThread)
{
    TTestDataRoot root;
    QList<QByteArray> received;
    QThread* thread = nullptr;
    // The handler writes to the two locals above, so they are declared first and outlive the
    // server.
    THandOverServer server(kName, [&](const QByteArray& block) {
        received.append(block);
        thread = QThread::currentThread();
        return qint32(1234);
    });
    ASSERT_TRUE(server.Listen());
    EXPECT_TRUE(server.IsListening());

    const QString text = QStringLiteral("\"mode=createBlackboard\",\"constructionId=12\",\"工事 1\"");
    TPeer sender({QStringLiteral("send"), kName, text, QStringLiteral("10000")});
    // The handler runs on this very thread, so waiting for the peer has to keep events going or no
    // answer would ever be sent.
    EXPECT_EQ(sender.Output(), QStringLiteral("1234"));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], text.toUtf8());
    EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

// The serving peer prints this digest of a block, so even the largest one can be compared as one
// short line.
QString Sha1(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

TEST(HandOver, RunningInstanceAnswersAndASuccessorTakesOverAfterItsCrash)
{
    TTestDataRoot root;
    TPeer first({QStringLiteral("serve"), kName});
    // Waits until the peer listens; a block sent earlier would find no server.
    ASSERT_EQ(first.ReadLine(), QStringLiteral("listening"));
    TInstanceLock lock(kName);
    EXPECT_EQ(lock.TryLock(), lsBusy);

    // The peer answers with the size of the block. For the empty block below that is 0, a real
    // answer and distinct from no value.
    EXPECT_EQ(THandOverClient::Send(kName, QByteArray("abc"), 10000), 3);
    EXPECT_EQ(first.ReadLine(), QStringLiteral("block ") + Sha1("abc"));
    EXPECT_EQ(THandOverClient::Send(kName, QByteArray(), 10000), 0);
    EXPECT_EQ(first.ReadLine(), QStringLiteral("block ") + Sha1(QByteArray()));
    // Exactly the limit still has to pass. The varying bytes, zeros among them, let the digest
    // reveal a damaged or truncated block.
    QByteArray largest(THandOverServer::MaxBlockSize, Qt::Uninitialized);
    for (int i = 0; i < largest.size(); ++i)
        largest[i] = char(i * 7);
    EXPECT_EQ(THandOverClient::Send(kName, largest, 10000), THandOverServer::MaxBlockSize);
    EXPECT_EQ(first.ReadLine(), QStringLiteral("block ") + Sha1(largest));

    // Its socket file stays behind; nobody answers on it until a successor listens.
    first.Crash();
    EXPECT_EQ(THandOverClient::Send(kName, QByteArray("abc"), 10000), std::nullopt);
    // The lock went free with the crashed process, although its socket file is still there;
    // listening has to cope with that leftover.
    ASSERT_EQ(lock.TryLock(), lsAcquired);
    // A negative result checks that the sign survives the trip: "xy" has 2 bytes and gives -2.
    THandOverServer server(kName, [](const QByteArray& block) { return qint32(-block.size()); });
    ASSERT_TRUE(server.Listen());
    TPeer sender({QStringLiteral("send"), kName, QStringLiteral("xy"), QStringLiteral("10000")});
    EXPECT_EQ(sender.Output(), QStringLiteral("-2"));
}

// Under a root too deep for a socket address the socket takes a short name in a folder
// that only the user can enter, never one in the shared temporary folder.
TEST(HandOver, DeeplyMovedRootKeepsTheSocketPrivate)
{
    TTestDataRoot root;
    // 60 + 1 + 60 = 121 characters below the root alone, more than a Linux socket address can
    // hold.
    const QString deep = root.FilePath(QString(60, u'd') + QLatin1Char('/') + QString(60, u'e'));
    ASSERT_TRUE(QDir().mkpath(deep));
    // Set before the server and the peer start, since both have to work out the same socket path
    // from the root.
    qputenv(TPlatformFolders::RootVariable(), QFile::encodeName(deep));
    THandOverServer server(kName, [](const QByteArray& block) { return qint32(block.size()); });
    ASSERT_TRUE(server.Listen());
    const QFileInfo socket(server.SocketPath());
    // Measured in encoded bytes, because that is what the limit on a socket address counts.
    EXPECT_LE(QFile::encodeName(socket.filePath()).size(), 100);
    EXPECT_NE(socket.absolutePath(), QDir(QDir::tempPath()).absolutePath());
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                      | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(socket.absolutePath()) & others, QFile::Permissions());
    TPeer sender({QStringLiteral("send"), kName, QStringLiteral("xy"), QStringLiteral("10000")});
    EXPECT_EQ(sender.Output(), QStringLiteral("2"));
}

TEST(HandOver, RefusesWhatIsTooLargeAndAnswersNothingWithoutServer)
{
    TTestDataRoot root;
    EXPECT_EQ(THandOverClient::Send(kName, QByteArray("abc"), 10000), std::nullopt);

    int calls = 0;
    THandOverServer server(kName, [&](const QByteArray&) { return qint32(++calls); });
    ASSERT_TRUE(server.Listen());
    EXPECT_EQ(THandOverClient::Send(kName, QByteArray(THandOverServer::MaxBlockSize + 1, 'x'), 10000), std::nullopt);

    // A sender that announces more than a small block is cut off unanswered.
    QLocalSocket raw;
    // Goes round THandOverClient, so that the server's own limit is put to the test.
    raw.connectToServer(server.SocketPath());
    ASSERT_TRUE(raw.waitForConnected(10000));
    char header[4];
    // A block is preceded by its length as four bytes, highest first.
    qToBigEndian(quint32(THandOverServer::MaxBlockSize + 1), header);
    raw.write(header, 4);
    raw.write(QByteArray(100, 'x'));
    // Just 100 bytes of the announced length were sent, so the server has to hang up on the header
    // alone instead of waiting for the rest. It runs in this thread and needs the event loop for
    // that.
    EXPECT_TRUE(SpinUntil([&] { return raw.state() == QLocalSocket::UnconnectedState; }));
    EXPECT_EQ(raw.bytesAvailable(), 0);
    // Neither of the two oversized blocks may have reached the handler.
    EXPECT_EQ(calls, 0);
}

}  // namespace
