/*
 * Copies the built client into an install folder and talks to it through files there: tests write
 * the scenario and the store before a call, and read the store and the record of calls after it.
 * Nothing is cached, so each reading shows the files as they are at that moment.
 */
#include "PellaroCliStandIn.h"

#include "TestEnv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TPellaroCliStandIn::TPellaroCliStandIn(const QString& installDir) : FDir(installDir)
{
    QDir().mkpath(FDir);
    // QFile::copy does not overwrite, so an executable left from an earlier set-up has to go
    // first.
    QFile::remove(ExePath());
    EXPECT_TRUE(QFile::copy(BuiltExe(), ExePath())) << BuiltExe().toStdString();
    QFile::setPermissions(ExePath(), QFile::permissions(BuiltExe()));
}

QString TPellaroCliStandIn::BuiltExe() { return QStringLiteral(TC_FAKES_BIN_DIR "/pellarocli/PELLAROCLI.exe"); }

QString TPellaroCliStandIn::ExePath() const { return FDir + QStringLiteral("/PELLAROCLI.exe"); }

void TPellaroCliStandIn::SetScenario(const QString& text)
{
    WriteTestFile(FDir + QStringLiteral("/cli-scenario.txt"), text.toUtf8());
}

void TPellaroCliStandIn::SetStore(int constructionId, const QByteArray& json)
{
    WriteTestFile(FDir + QStringLiteral("/dekigata-store/%1.json").arg(constructionId), json);
}

QByteArray TPellaroCliStandIn::Store(int constructionId) const
{
    return ReadTestFile(FDir + QStringLiteral("/dekigata-store/%1.json").arg(constructionId));
}

void TPellaroCliStandIn::PutStoreFile(const QString& name, const QByteArray& bytes)
{
    WriteTestFile(FDir + QStringLiteral("/dekigata-store/") + name, bytes);
}

QList<TPellaroCliStandIn::TCall> TPellaroCliStandIn::Calls() const
{
    QList<TCall> calls;
    QDir record(FDir + QStringLiteral("/cli-record"));
    // Folder names give the order of the calls, so they must sort by age.
    for (const QString& f : record.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        QDir dir(record.filePath(f));
        TCall call;
        QString text = QString::fromUtf8(ReadTestFile(dir.filePath(QStringLiteral("args.txt"))));
        // The last line break would add an empty argument: "a\nb\n" must give two arguments, not
        // three.
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        call.Args = text.split(QLatin1Char('\n'));
        for (const QString& name : dir.entryList(QDir::Files))
            if (name != QLatin1String("args.txt"))
                call.Files.insert(name, ReadTestFile(dir.filePath(name)));
        calls.append(call);
    }
    return calls;
}

void TPellaroCliStandIn::ClearCalls() { QDir(FDir + QStringLiteral("/cli-record")).removeRecursively(); }
