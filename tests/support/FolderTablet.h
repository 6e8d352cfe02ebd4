#pragma once
// Connects folder tablets for a test: the program's device layer loads the folder
// tablet module (tests/fakes/foldertablet) in place of libgphoto2, with a temporary
// folder of devices, for the helper's lifetime.

#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TFolderTablets {
public:
    TFolderTablets()
        : FModule("TC_PORTABLE_DEVICE_MODULE", QByteArray(TC_FOLDER_TABLET_MODULE)),
          FRoot("TC_FOLDER_TABLET_ROOT", FDir.path().toUtf8())
    {
    }

    // Connects a device described by the JSON object text; returns its id.
    QString Connect(const QString& name, const QByteArray& description)
    {
        QDir().mkpath(Path(name));
        Write(name, QStringLiteral("device.json"), description);
        return QStringLiteral("folder#") + name;
    }
    // Writes a file (and its folders) into the device folder.
    void Write(const QString& name, const QString& relative, const QByteArray& data)
    {
        const QString path = Path(name) + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(data);
    }
    void Mkdir(const QString& name, const QString& relative) { QDir().mkpath(Path(name) + QLatin1Char('/') + relative); }
    // The device disappears (its folder stays for a look at the files).
    void Unplug(const QString& name) { QFile::remove(Path(name) + QStringLiteral("/device.json")); }
    QString Path(const QString& name) const { return FDir.filePath(name); }

private:
    QTemporaryDir FDir;
    TEnvVar FModule;
    TEnvVar FRoot;
};
