/*
 * Swaps process-wide state for the length of a test and lets destructors undo it: environment
 * variables, the time zone, the data root and the installed clock. The time zone and the data root
 * both rest on TEnvVar, so objects over one variable must end in reverse order of creation. The
 * helpers at the end read and write whole files.
 */
#include "support/TestEnv.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <ctime>

TEnvVar::TEnvVar(const char* name, const QByteArray& value)
    : FName(name), FOld(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

TEnvVar::~TEnvVar()
{
    // FHad keeps a variable that was set but empty apart from one that was not set.
    if (FHad)
        qputenv(FName, FOld);
    else
        qunsetenv(FName);
}

TScopedTimeZone::TScopedTimeZone(const char* zone)
{
    FTz.emplace("TZ", QByteArray(zone));
    tzset();
}

TScopedTimeZone::~TScopedTimeZone()
{
    // TZ must be back before tzset() rereads it.
    FTz.reset();
    tzset();
}

// FDir is declared before FRoot, so its path exists here, and the variable is restored before the
// folder is removed.
TTestDataRoot::TTestDataRoot() : FRoot(TPlatformFolders::RootVariable(), FDir.path().toUtf8()) {}

TTestDataRoot::~TTestDataRoot() = default;

TFakeClock::TFakeClock(const QDateTime& start) : FNow(start) { TClock::SetInstance(this); }
TFakeClock::~TFakeClock() { TClock::SetInstance(nullptr); }

QDateTime TFakeClock::Now() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FNow;
}

qint64 TFakeClock::TickMs() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FTick;
}

void TFakeClock::Sleep(int ms)
{
    FSleptMs += ms;
    ++FSleepCount;
    // Advance takes FLock, which is not recursive, so Sleep must not hold it here.
    Advance(ms);
}

void TFakeClock::Advance(qint64 ms)
{
    std::lock_guard<std::mutex> lock(FLock);
    FNow = FNow.addMSecs(ms);
    FTick += ms;
}

void TFakeClock::SetNow(const QDateTime& now)
{
    std::lock_guard<std::mutex> lock(FLock);
    // FTick stays as it is: the wall clock jumps, elapsed time does not.
    FNow = now;
}

QString FixturePath(const QString& relative)
{
    return QStringLiteral(TC_FIXTURES_DIR "/") + relative;
}

QByteArray ReadTestFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray ReadFixture(const QString& relative) { return ReadTestFile(FixturePath(relative)); }

bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size())
        return true;
    ADD_FAILURE() << "cannot write " << path.toStdString();
    return false;
}
