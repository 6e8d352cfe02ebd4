#include "support/TestEnv.h"

#include "platform/Folders.h"

#include <QFile>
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
    FTz.reset();
    tzset();
}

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
