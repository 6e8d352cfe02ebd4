#pragma once
// instancepeer (tests/fakes/instancepeer) as another process of the program.

#include "support/TestEnv.h"

#include <QProcess>
#include <QString>
#include <QStringList>

inline QString PeerProgram() { return QStringLiteral(TC_FAKES_BIN_DIR "/instancepeer/instancepeer"); }

class TPeer {
public:
    explicit TPeer(const QStringList& args) { FProcess.start(PeerProgram(), args); }
    ~TPeer()
    {
        if (FProcess.state() == QProcess::NotRunning)
            return;
        FProcess.closeWriteChannel();
        if (!FProcess.waitForFinished(10000))
            FProcess.kill();
        FProcess.waitForFinished();
    }

    // The next line it prints, empty when it ends first or prints nothing for ten
    // seconds.
    QString ReadLine()
    {
        while (!FProcess.canReadLine())
            if (!FProcess.waitForReadyRead(10000))
                return {};
        return QString::fromUtf8(FProcess.readLine()).trimmed();
    }
    // Waits for its end with the event loop turning, so that this process can serve
    // it meanwhile; then what it printed.
    QString Output()
    {
        SpinUntil([this] { return FProcess.state() == QProcess::NotRunning; });
        return QString::fromUtf8(FProcess.readAll()).trimmed();
    }
    // Ends it the hard way, as a crash would: nothing is released by the process.
    void Crash()
    {
        FProcess.kill();
        FProcess.waitForFinished();
    }
    qint64 Pid() const { return FProcess.processId(); }

private:
    QProcess FProcess;
};
