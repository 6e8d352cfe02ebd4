/*
 * Passes a block of bytes to another process over a local socket and brings back a 32-bit answer.
 * A connection carries one exchange: a four-byte big-endian length, the block, then a four-byte
 * big-endian answer, after which the server disconnects. Both sides get the socket path from
 * SocketPathOf(), so they must use the same name and root. The server works through Qt signals and
 * needs a running event loop, while the client blocks until the answer or its deadline.
 */
#include "platform/HandOver.h"

#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/LogSink.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>

namespace {

constexpr int kHeaderSize = 4;
const char* const kAnsweredProperty = "tcHandOverAnswered";

QString SocketPathOf(const QString& name)
{
    const QString path = TInstanceLock::RuntimePath(name, QStringLiteral(".sock"));
    // A socket address holds at most 107 bytes; a deeply moved root takes a short
    // name instead, still distinct per root, in the user's private runtime folder: in
    // the shared temporary folder another user could take the name first and receive
    // the hand-overs.
    if (QFile::encodeName(path).size() <= 100)
        return path;
    // The 24 hash digits add, with "/tc-" and ".sock", 33 bytes to the folder, however long the
    // original path was.
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    return folder + QStringLiteral("/tc-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

void LogLine(const QString& text) { platform::Log(QStringLiteral("THandOverServer"), text); }

}  // namespace

THandOverServer::THandOverServer(const QString& name, THandler handler)
    : FPath(SocketPathOf(name)), FHandler(std::move(handler)), FServer(std::make_unique<QLocalServer>())
{
    FServer->setSocketOptions(QLocalServer::UserAccessOption);
    // Using the server as context ends the connection with it, so the captured this is not called
    // afterwards.
    QObject::connect(FServer.get(), &QLocalServer::newConnection, FServer.get(), [this] { Accept(); });
}

THandOverServer::~THandOverServer() = default;

bool THandOverServer::Listen()
{
    if (FServer->isListening())
        return true;
    QDir().mkpath(QFileInfo(FPath).absolutePath());
    // Removes a socket file left by a crash, which would make listen() fail. It would also remove
    // that of a running server, so only one process per name may call this.
    QLocalServer::removeServer(FPath);
    if (!FServer->listen(FPath)) {
        LogLine(QStringLiteral("listen(%1) failed.(%2)").arg(FPath, FServer->errorString()));
        return false;
    }
    return true;
}

void THandOverServer::Close() { FServer->close(); }

bool THandOverServer::IsListening() const { return FServer->isListening(); }

void THandOverServer::Accept()
{
    while (QLocalSocket* socket = FServer->nextPendingConnection()) {
        // The server owns its sockets: none outlives it.
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] { Receive(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Data may have arrived before readyRead was connected, and no signal would report it
        // again.
        if (socket->bytesAvailable() > 0)
            Receive(socket);
    }
}

// Runs again as data arrives. The header is only peeked at until the block is complete: a 10-byte
// block needs 14 bytes, so with 9 present this returns and waits for more.
void THandOverServer::Receive(QLocalSocket* socket)
{
    if (socket->property(kAnsweredProperty).toBool() || socket->bytesAvailable() < kHeaderSize)
        return;
    const quint32 size = qFromBigEndian<quint32>(socket->peek(kHeaderSize).constData());
    if (size > quint32(MaxBlockSize)) {
        LogLine(QStringLiteral("A hand-over of %1 bytes was refused.").arg(size));
        socket->setProperty(kAnsweredProperty, true);
        socket->abort();
        socket->deleteLater();
        return;
    }
    if (socket->bytesAvailable() < kHeaderSize + qint64(size))
        return;
    socket->skip(kHeaderSize);
    const QByteArray block = socket->read(size);
    // Must be set before the handler runs: if that turns the event loop, another readyRead would
    // otherwise enter here again.
    socket->setProperty(kAnsweredProperty, true);

    // The handler may turn the event loop (a message box) and so outlive the
    // connection or even this server: it runs on a copy, and the socket is guarded.
    const THandler handler = FHandler;
    QPointer<QLocalSocket> guard(socket);
    qint32 answer = 0;
    try {
        if (handler)
            answer = handler(block);
    } catch (...) {
        // The sender gets no answer, just a closed connection, and the exception goes on to the
        // caller.
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        throw;
    }
    if (!guard)
        return;
    char bytes[4];
    qToBigEndian(answer, bytes);
    guard->write(bytes, sizeof bytes);
    // Closes only after the pending answer bytes are written.
    guard->disconnectFromServer();
}

// All steps share one deadline: of 1000 ms, a connect that takes 300 leaves 700 for the rest. An
// empty result means no answer came, not that the block went unhandled, since the handler may
// still be running when time is up.
std::optional<qint32> THandOverClient::Send(const QString& name, const QByteArray& block, int timeoutMs)
{
    if (block.size() > THandOverServer::MaxBlockSize)
        return std::nullopt;
    const qint64 deadline = TClock::Instance().TickMs() + std::max(timeoutMs, 0);
    const auto remaining = [deadline] { return int(std::max<qint64>(deadline - TClock::Instance().TickMs(), 0)); };

    QLocalSocket socket;
    socket.connectToServer(SocketPathOf(name));
    if (!socket.waitForConnected(remaining()))
        return std::nullopt;
    char header[kHeaderSize];
    qToBigEndian(quint32(block.size()), header);
    socket.write(header, kHeaderSize);
    socket.write(block);
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(remaining()))
            return std::nullopt;
    while (socket.bytesAvailable() < 4)
        if (!socket.waitForReadyRead(remaining()))
            return std::nullopt;
    const QByteArray answer = socket.read(4);
    return qFromBigEndian<qint32>(answer.constData());
}
