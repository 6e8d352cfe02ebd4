#pragma once
// What the as-built transfer and cloud tests share: a data root with the as-built
// template store, the driven clock, the cloud stand-in serving the program, and
// as-built data folders written on the spot.

#include "blackboard/TmplStore.h"
#include "shell/AppFolders.h"
#include "shell/Json.h"
#include "support/CloudStandIn.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <gtest/gtest.h>
#include <map>

class AsBuiltCloudTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCloud.Running()) << FCloud.Program().toStdString();
        ASSERT_TRUE(FCloud.ServeTheProgram());
    }

    // Writes the files (relative path -> bytes) into a folder under the data root.
    QString WriteFolder(const QString& name, const std::map<QString, QByteArray>& files)
    {
        const QString dir = FStore.FRoot.FilePath(name);
        QDir().mkpath(dir);
        for (const auto& [path, bytes] : files)
            EXPECT_TRUE(WriteTestFile(dir + QLatin1Char('/') + path, bytes));
        return dir;
    }

    // Every file below the folder: relative path -> bytes.
    static std::map<QString, QByteArray> ReadFolder(const QString& dir)
    {
        std::map<QString, QByteArray> files;
        QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files[QDir(dir).relativeFilePath(path)] = ReadTestFile(path);
        }
        return files;
    }

    static QStringList Entries(const QString& dir)
    {
        return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QList<TRecordedRequest> RequestsTo(const QString& prefix) const
    {
        QList<TRecordedRequest> list;
        for (const TRecordedRequest& r : FCloud.Requests())
            if (r.Target.startsWith(prefix))
                list << r;
        return list;
    }

    TTestTmplStore FStore;
    TFakeClock FClock;
    TEnvVar FNoProxy{"no_proxy", "127.0.0.1,localhost"};
    TCloudStandIn FCloud;
};
