#include "support/TestEnv.h"

#include "platform/Folders.h"

#include <QFile>

TTestDataRoot::TTestDataRoot()
{
    const char* name = TPlatformFolders::RootVariable();
    FHadPrevious = qEnvironmentVariableIsSet(name);
    FPrevious = qgetenv(name);
    qputenv(name, FDir.path().toUtf8());
}

TTestDataRoot::~TTestDataRoot()
{
    const char* name = TPlatformFolders::RootVariable();
    if (FHadPrevious)
        qputenv(name, FPrevious);
    else
        qunsetenv(name);
}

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
    FNow = now;
}

QString FixturePath(const QString& relative)
{
    return QStringLiteral(TC_FIXTURES_DIR "/") + relative;
}

QByteArray ReadFixture(const QString& relative)
{
    QFile f(FixturePath(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
