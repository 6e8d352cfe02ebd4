#pragma once
// The signals that ask the program to end (SIGTERM, SIGINT, and SIGHUP at a logout)
// turned into a Qt signal on the main thread, so the program ends through its normal
// exit path. The handler itself only writes the signal number into a pipe (all it
// may do safely) and restores the default action, so a second signal of the same
// kind ends the process at once should the exit path hang.

#include <QObject>

class QSocketNotifier;

class TTerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; one object per process. Create it on the main thread.
    explicit TTerminationSignals(QObject* parent = nullptr);
    ~TTerminationSignals() override;

    // Whether the handlers could be installed.
    bool Installed() const { return FNotifier != nullptr; }

    // Set once the program is to end (a signal arrived): waits on the main thread that
    // turn the event loop by hand (an album product command) stop instead of waiting
    // for their child. Safe from any thread.
    static void SetEndRequested(bool value);
    static bool EndRequested();

signals:
    // One of the signals arrived; signalName is "SIGTERM", "SIGINT" or "SIGHUP".
    void received(int signalNumber, const QString& signalName);

private:
    void Drain();

    QSocketNotifier* FNotifier = nullptr;
};
