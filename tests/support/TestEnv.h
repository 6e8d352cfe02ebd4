#pragma once
// Test helpers: a temporary data root that moves every folder of the program, and a
// clock the test drives (sleeps advance it at once).

#include "platform/Clock.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QString>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <optional>
#include <ostream>

// Sets an environment variable for its lifetime (a null value unsets it); the old
// state comes back at the end.
class TEnvVar {
public:
    TEnvVar(const char* name, const QByteArray& value);
    ~TEnvVar();
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* FName;
    QByteArray FOld;
    bool FHad;
};

// Runs under another local time zone (TZ) for its lifetime.
class TScopedTimeZone {
public:
    explicit TScopedTimeZone(const char* zone);
    ~TScopedTimeZone();

private:
    std::optional<TEnvVar> FTz;
};

// Sets TOVELINCONNECT2020_ROOT to a fresh temporary folder for its lifetime.
class TTestDataRoot {
public:
    TTestDataRoot();
    ~TTestDataRoot();
    QString Path() const { return FDir.path(); }
    // Path of a file or folder under the root.
    QString FilePath(const QString& relative) const { return FDir.filePath(relative); }

private:
    QTemporaryDir FDir;
    TEnvVar FRoot;
};

// A clock that stands still until the test moves it; Sleep advances it without
// waiting. Installed as TClock::Instance() for its lifetime.
class TFakeClock : public TClock {
public:
    explicit TFakeClock(const QDateTime& start = QDateTime(QDate(2026, 4, 1), QTime(9, 30, 15, 123)));
    ~TFakeClock() override;

    QDateTime Now() const override;
    qint64 TickMs() const override;
    void Sleep(int ms) override;

    void Advance(qint64 ms);
    void SetNow(const QDateTime& now);
    // Total of all Sleep() calls and how many there were.
    qint64 SleptMs() const { return FSleptMs.load(); }
    int SleepCount() const { return FSleepCount.load(); }

private:
    mutable std::mutex FLock;
    QDateTime FNow;
    qint64 FTick = 0;
    std::atomic<qint64> FSleptMs{0};
    std::atomic<int> FSleepCount{0};
};

// Writes a file with its missing folders; a file that cannot be written fails the
// running test (not fatally) and gives false.
bool WriteTestFile(const QString& path, const QByteArray& bytes);
// The whole file; empty when it cannot be read.
QByteArray ReadTestFile(const QString& path);

// Reads a file under tests/fixtures.
QByteArray ReadFixture(const QString& relative);
QString FixturePath(const QString& relative);

// Lets GoogleTest print texts in its failure messages.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

// Turns the event loop until pred holds or timeoutMs passed; whether it holds. The
// bound is generous: a loaded machine runs the sanitized programs slowly.
template <typename Pred>
bool SpinUntil(Pred pred, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}
