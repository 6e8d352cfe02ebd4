/*
 * Starts outside programs detached, through a starter that can be swapped at run time. Both
 * virtual methods end in Detach, which logs a failed start; Instance falls back to gRealStarter
 * while gStarter is null.
 */
#include "platform/ProcessStarter.h"

#include "platform/LogSink.h"

#include <QFileInfo>
#include <QProcess>
#include <QUrl>
#include <atomic>

namespace {
TProcessStarter gRealStarter;
std::atomic<TProcessStarter*> gStarter{nullptr};

bool Detach(const QString& program, const QStringList& arguments, const QString& workingDir, qint64* pid)
{
    if (program.isEmpty())
        return false;
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDir);
    if (process.startDetached(pid))
        return true;
    platform::Log(QStringLiteral("TProcessStarter"),
                  QStringLiteral("StartDetached(%1) failed.(%2)").arg(program, process.errorString()));
    return false;
}

}  // namespace

TProcessStarter::~TProcessStarter() = default;

// "mailto:a" has a scheme and, unless a file has that name, goes out as it is. A one-letter scheme
// counts as a path, since "C:/x" parses as scheme "c". "-x" becomes the current folder followed by
// "/-x".
bool TProcessStarter::OpenWithDesktop(const QString& fileOrUrl)
{
    if (fileOrUrl.isEmpty())
        return false;
    // An address keeps its form; anything else is a path, made absolute so that it
    // can never read as an option of the opener ("-x").
    const bool isAddress = QUrl(fileOrUrl).scheme().size() > 1 && !QFileInfo::exists(fileOrUrl);
    const QString target = isAddress ? fileOrUrl : QFileInfo(fileOrUrl).absoluteFilePath();
    return Detach(QStringLiteral("xdg-open"), {target}, QString(), nullptr);
}

bool TProcessStarter::StartDetached(const QString& program, const QStringList& arguments, const QString& workingDir,
                                    qint64* pid)
{
    return Detach(program, arguments, workingDir, pid);
}

TProcessStarter& TProcessStarter::Instance()
{
    // Loaded once, so the test and the use see the same pointer.
    TProcessStarter* starter = gStarter.load();
    return starter ? *starter : gRealStarter;
}

void TProcessStarter::SetInstance(TProcessStarter* starter) { gStarter.store(starter); }
