/*
 * Installs a fake executable as the album product and deals with it through files in the install
 * folder. The constructor copies the binary and writes the registry key; SetScenario() and
 * UseStore() lay down its input, and Calls() rebuilds argument lists and exchange files from the
 * folders under "record". StartStaying() and Release() handle one long-running process, with the
 * file "release" as the signal to end. The destructor leaves the folder in place, so scenario,
 * store and records outlast the object and are shared by objects of one year.
 */
#include "AlbumProductStandIn.h"

#include "platform/Folders.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TAlbumProductStandIn::TAlbumProductStandIn(int year) : FYear(year)
{
    FDir = TPlatformFolders::ProgramFiles() + QStringLiteral("/Merdane/Pellaro%1").arg(year);
    QDir().mkpath(FDir);
    // QFile::copy() refuses to overwrite, so an executable left by an earlier install of the same
    // year has to go first.
    QFile::remove(ExePath());
    EXPECT_TRUE(QFile::copy(BuiltExe(), ExePath())) << BuiltExe().toStdString();
    QFile::setPermissions(ExePath(), QFile::permissions(BuiltExe()));
    TRegistry reg(THive::LocalMachine);
    EXPECT_TRUE(reg.OpenKey(EditionKey(year), true));
    reg.WriteString(QStringLiteral("InstallPath"), FDir + QLatin1Char('/'));
}

TAlbumProductStandIn::~TAlbumProductStandIn()
{
    if (FStaying)
        Release();
}

QString TAlbumProductStandIn::BuiltExe() { return QStringLiteral(TC_FAKES_BIN_DIR "/albumproduct/PELLARO.exe"); }

QString TAlbumProductStandIn::EditionKey(int year) { return QStringLiteral("SOFTWARE\\Merdane\\PELLARO\\%1").arg(year); }

QString TAlbumProductStandIn::ExePath() const { return FDir + QStringLiteral("/PELLARO.exe"); }

void TAlbumProductStandIn::SetScenario(const QString& text)
{
    QFile file(FDir + QStringLiteral("/scenario.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
}

void TAlbumProductStandIn::UseStore(const QByteArray& constructions)
{
    // Removing the whole folder keeps constructions of an earlier store from mixing with the new
    // ones.
    QDir(StoreDir()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(StoreDir()));
    if (constructions.isEmpty())
        return;
    QFile file(StoreDir() + QStringLiteral("/constructions.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(constructions);
}

QList<TAlbumProductStandIn::TCall> TAlbumProductStandIn::Calls() const
{
    QList<TCall> calls;
    QDir record(FDir + QStringLiteral("/record"));
    // Order comes from the folder names compared as text, where "10" sorts before "9"; oldest
    // first needs names of equal width.
    const QStringList folders = record.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& f : folders) {
        QDir dir(record.filePath(f));
        TCall call;
        QFile args(dir.filePath(QStringLiteral("args.txt")));
        if (args.open(QIODevice::ReadOnly)) {
            QString text = QString::fromUtf8(args.readAll());
            if (text.endsWith(QLatin1Char('\n')))
                text.chop(1);
            // The last newline ends an argument rather than starting another: "a\nb\n" gives two.
            // A file of one newline is empty after the chop but has size 1, so it gives one empty
            // argument, while an empty file gives none.
            if (!text.isEmpty() || args.size() > 0)
                call.Args = text.split(QLatin1Char('\n'));
        }
        for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                call.Files.insert(name, file.readAll());
        }
        // The process StartStaying starts is the test's own, not a call of the program.
        if (call.Args != QStringList{QStringLiteral("--command"), QStringLiteral("stay-for-test")})
            calls.append(call);
    }
    return calls;
}

void TAlbumProductStandIn::ClearCalls() { QDir(FDir + QStringLiteral("/record")).removeRecursively(); }

void TAlbumProductStandIn::StartStaying()
{
    Release();
    // Release() leaves this file behind when no process is held, and the new process would take it
    // as its signal to end.
    QFile::remove(FDir + QStringLiteral("/release"));
    QString scenario;
    {
        QFile file(FDir + QStringLiteral("/scenario.txt"));
        if (file.open(QIODevice::ReadOnly))
            scenario = QString::fromUtf8(file.readAll());
    }
    // The section is appended to the test's own scenario, and the check keeps repeated starts from
    // adding it twice.
    if (!scenario.contains(QStringLiteral("[stay-for-test *]")))
        SetScenario(scenario + QStringLiteral("\n[stay-for-test *]\nstay\n"));
    FStaying = std::make_unique<QProcess>();
    FStaying->start(ExePath(), {QStringLiteral("--command"), QStringLiteral("stay-for-test")});
    ASSERT_TRUE(FStaying->waitForStarted(10000));
}

void TAlbumProductStandIn::Release()
{
    QFile release(FDir + QStringLiteral("/release"));
    release.open(QIODevice::WriteOnly);
    release.close();
    if (!FStaying)
        return;
    if (!FStaying->waitForFinished(10000))
        FStaying->kill();
    // Collects the process after a kill; if it has already finished, this returns at once.
    FStaying->waitForFinished();
    FStaying.reset();
    QFile::remove(FDir + QStringLiteral("/release"));
}
