#pragma once
// Files the album tests lay out under their data root: plain files and installed
// editions of the older album product.

#include "PeImageWriter.h"
#include "platform/Registry.h"
#include "support/TestEnv.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

// Writes bytes to path, creating its folder.
inline void WriteFile(const QString& path, const QByteArray& bytes = "x")
{
    ASSERT_TRUE(WriteTestFile(path, bytes)) << path.toStdString();
}

// An installed edition of the older album product: "VORNALE.EXE" with the version in
// <data root>/Programs/<subKey> and its uninstall entry, the uninstaller's path quoted
// with an argument or bare. Returns the install folder.
inline QString InstallPellaroEdition(const TTestDataRoot& root, const QString& subKey, const QString& title,
                                     const QString& version, bool quoted = true)
{
    const QString folder = root.FilePath(QStringLiteral("Programs/") + subKey);
    WriteFile(folder + QStringLiteral("/VORNALE.EXE"), PeImageWriter::ImageWithVersion(version));
    TRegistry registry(THive::LocalMachine);
    EXPECT_TRUE(registry.OpenKey(QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\") + subKey,
                                 true));
    registry.WriteString(QStringLiteral("DisplayName"), title);
    const QString uninstaller = folder + QStringLiteral("/unins000.exe");
    registry.WriteString(QStringLiteral("UninstallString"),
                         quoted ? QLatin1Char('"') + uninstaller + QStringLiteral("\" /LOG") : uninstaller);
    return folder;
}
