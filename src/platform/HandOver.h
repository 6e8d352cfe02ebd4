#pragma once
// Hand-over to the running instance: a local socket, named by a text (the program
// GUID) in the user's runtime folder and open to the same user only, over which
// another process sends one small block of bytes and gets a 32-bit answer back.
// The server hands each block to its handler on the thread it lives in (the main
// thread); the client waits for the answer with a time-out.
//
// Wire form: the block's length (32-bit, big-endian) and the block; the answer is a
// 32-bit big-endian integer. A block larger than MaxBlockSize is refused.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

class THandOverServer {
public:
    using THandler = std::function<qint32(const QByteArray& block)>;
    static constexpr int MaxBlockSize = 64 * 1024;

    // Create it on the thread whose event loop shall run the handler.
    THandOverServer(const QString& name, THandler handler);
    ~THandOverServer();
    THandOverServer(const THandOverServer&) = delete;
    THandOverServer& operator=(const THandOverServer&) = delete;

    // Starts listening. A socket file left by an instance that ended is replaced, so
    // call it only while holding the single-instance lock of the same name. False
    // (with a log line) when the socket cannot be made.
    bool Listen();
    void Close();
    bool IsListening() const;
    QString SocketPath() const { return FPath; }

private:
    void Accept();
    void Receive(QLocalSocket* socket);

    QString FPath;
    THandler FHandler;
    std::unique_ptr<QLocalServer> FServer;
};

class THandOverClient {
public:
    // Sends block to the instance listening under name and waits at most timeoutMs
    // in all for its answer. Empty when nobody listens, the block is too large, the
    // server refuses it or does not answer in time.
    static std::optional<qint32> Send(const QString& name, const QByteArray& block, int timeoutMs);
};
