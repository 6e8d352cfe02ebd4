#pragma once
// A template store under a temporary data root, filled from the fixture templates in
// tests/fixtures/blackboard/<normal|dekigata>/<type>, with PNG images drawn here.

#include "blackboard/KokubanTmpl.h"
#include "platform/Registry.h"
#include "shell/FileFunctions.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

class TTestTmplStore {
public:
    static constexpr int KokubanVersion = 3;
    static constexpr int DekigataVersion = 2;

    TTestTmplStore()
    {
        SetVersion(QStringLiteral("KokubanTmpls"), KokubanVersion);
        SetVersion(QStringLiteral("DekigataTmpls"), DekigataVersion);
    }

    static void SetVersion(const QString& keyName, int version)
    {
        TRegistry reg(THive::LocalMachine);
        reg.OpenKey(QStringLiteral("SoftWare\\Merdane\\TovelinConnect2020_iOS\\") + keyName, true);
        reg.WriteInteger(QStringLiteral("CuurentVersion"), version);
    }

    // Copies the fixture template of that type into the store; returns its folder.
    QString Install(TTargetAppType tat, int type)
    {
        const QString from =
            FixturePath(QStringLiteral("blackboard/%1/%2").arg(tat == tatDekigata ? "dekigata" : "normal").arg(type));
        const QString to = TKokubanTmpl::GetTmplDir(tat, type);
        QDir().mkpath(to);
        for (const QString& name : QDir(from).entryList(QDir::Files))
            SaveFileBytes(QDir(to).filePath(name), LoadFileBytes(QDir(from).filePath(name)));
        return to;
    }

    // Installs the fixture template with the pictures a package export copies.
    QString InstallPrinted(TTargetAppType tat, int type)
    {
        const QString dir = Install(tat, type);
        for (const char* name : {"web.png", "black.png", "white.png"})
            SaveFileBytes(dir + QLatin1Char('/') + QLatin1String(name), DrawImage(Qt::gray));
        return dir;
    }

    // A small PNG (or any format by suffix) whose colour tells the files apart.
    static QByteArray DrawImage(const QColor& color, const char* format = "PNG")
    {
        QImage image(8, 4, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    TTestDataRoot FRoot;
};
