/*
 * Stores the zip bytes in a temporary directory, has unzip extract them there and loads the
 * results into memory, because the directory is deleted on return.
 */
#include "support/UnzipTool.h"

#include "shell/FileFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TUnzippedFiles UnzipWithTool(const QByteArray& zip, const QString& password)
{
    QTemporaryDir dir;
    const QString zipPath = dir.filePath(QStringLiteral("package.zip"));
    SaveFileBytes(zipPath, zip);
    // Declared after dir and so destroyed first: an unzip still running after the one-minute wait
    // is killed before its directory is removed.
    QProcess unzip;
    QStringList args{QStringLiteral("-q")};
    if (!password.isEmpty())
        args << QStringLiteral("-P") << password;
    args << zipPath << QStringLiteral("-d") << dir.filePath(QStringLiteral("out"));
    unzip.start(QStringLiteral("unzip"), args);
    EXPECT_TRUE(unzip.waitForFinished(60000));
    EXPECT_EQ(unzip.exitCode(), 0) << unzip.readAllStandardError().toStdString();
    TUnzippedFiles files;
    const QDir out(dir.filePath(QStringLiteral("out")));
    QDirIterator it(out.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Keys are relative to the extraction root, so out/a/b.txt is stored as a/b.txt; an empty
        // directory leaves no entry.
        files[out.relativeFilePath(path)] = LoadFileBytes(path);
    }
    return files;
}
