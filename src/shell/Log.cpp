/*
 * Writes time-stamped lines to one shared log file, with a banner at opening and closing. The
 * public line writers build a complete line, then WriteFormatted takes gLogLock and WriteRaw puts
 * it at the end of the file. Lines from the platform layer join the same path through a sink that
 * OpenLogFile installs once the file is ready. While no file is open, WriteRaw drops what it is
 * given. AppendToLatestLog stands apart: it opens its own handle and uses neither the lock nor the
 * shared file.
 */
#include "shell/Log.h"

#include "platform/Clock.h"
#include "platform/Exception.h"
#include "platform/LogSink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <algorithm>
#include <memory>

namespace {

// Guards gLogFile and gCommandLine. It is not recursive, so code that holds it must call WriteRaw,
// since WriteFormatted would lock it again and hang.
QMutex gLogLock;
std::unique_ptr<QFile> gLogFile;
QString gCommandLine;

QString TimeStamp(const QDateTime& time) { return time.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss.zzz")); }

QString TimeStamp() { return TimeStamp(TClock::Instance().Now()); }

void WriteRaw(const QString& text)
{
    // Caller holds gLogLock.
    if (!gLogFile)
        return;
    // Another process may have added a line through AppendToLatestLog, so the end is looked up
    // anew before each write; the old position would overwrite that line.
    gLogFile->seek(gLogFile->size());
    gLogFile->write(reinterpret_cast<const char*>(text.utf16()), qint64(text.size()) * 2);
}

void WriteFormatted(const QString& line)
{
    QMutexLocker lock(&gLogLock);
    WriteRaw(line);
}

// Lines of the platform layer keep the time they were written at, which for those
// written before the log opened lies before its START line.
void SinkFromPlatform(const QDateTime& time, const QString& tag, const QString& text)
{
    WriteFormatted(TimeStamp(time) + QLatin1Char('\t') + tag + QLatin1Char('\t') + text + QStringLiteral("\r\n"));
}

}  // namespace

void SetLogCommandLine(const QString& commandLine)
{
    QMutexLocker lock(&gLogLock);
    gCommandLine = commandLine;
}

void RotateLogFiles(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    QFileInfoList entries = dir.entryInfoList({QStringLiteral("*.log")}, QDir::Files | QDir::Hidden);
    std::stable_sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.lastModified() < b.lastModified();
    });
    qsizetype remaining = entries.size();
    for (const QFileInfo& fi : entries) {
        // With 16 files the two oldest go and 14 stay; the log opened afterwards under a new name
        // makes 15.
        if (remaining <= 14)
            break;
        QFile::remove(fi.absoluteFilePath());
        --remaining;
    }
}

bool OpenLogFile(const QString& folder, const QString& name)
{
    if (folder.isEmpty() || !QDir(folder).exists())
        return false;
    RotateLogFiles(folder);

    {
        QMutexLocker lock(&gLogLock);
        const QString fileName = name.isEmpty()
            ? TClock::Instance().Now().toString(QStringLiteral("yyyyMMdd-HHmmss.zzz")) + QStringLiteral(".log")
            : name;
        // Kept local until it opens, so a failure leaves any log already open in place.
        auto file = std::make_unique<QFile>(QDir(folder).filePath(fileName));
        if (!file->open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
            return false;  // the program runs on without a log
        }
        gLogFile = std::move(file);
        gLogFile->seek(gLogFile->size());
        // Only an empty file gets the UTF-16LE byte order mark; an existing one is continued after
        // its last line.
        if (gLogFile->size() == 0)
            gLogFile->write("\xFF\xFE", 2);
        WriteRaw(QStringLiteral("////////////////////////////////////////////////////////////\r\n%1\tSTART\t%2\r\n"
                                "-----------------------------------------\r\n")
                     .arg(TimeStamp(), gCommandLine));
    }
    // Outside the lock: the platform hands over the lines it kept, which are written
    // through it.
    platform::SetLogSink(&SinkFromPlatform);
    return true;
}

// This leaves the sink installed, so platform lines that arrive later reach WriteRaw and are
// dropped there. A second call finds no file and writes no second END.
void CloseLogFile()
{
    QMutexLocker lock(&gLogLock);
    if (!gLogFile)
        return;
    WriteRaw(QStringLiteral("-----------------------------------------\r\n%1\tEND\r\n"
                            "////////////////////////////////////////////////////////////\r\n")
                 .arg(TimeStamp()));
    gLogFile.reset();
}

bool AppendToLatestLog(const QString& folder, const QString& tag, const QString& text)
{
    QFileInfoList entries = QDir(folder).entryInfoList({QStringLiteral("*.log")}, QDir::Files, QDir::Time);
    if (entries.isEmpty())
        return false;
    // QDir::Time lists the newest file first. A file under two bytes lacks even the byte order
    // mark, so nothing is added to it.
    QFile file(entries.first().absoluteFilePath());
    // Append mode: each write lands at the end even while the owner writes too.
    if (file.size() < 2 || !file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return false;
    const QString line = TimeStamp() + QLatin1Char('\t') + tag + QLatin1Char('\t') + text + QStringLiteral("\r\n");
    const qint64 size = qint64(line.size()) * 2;
    return file.write(reinterpret_cast<const char*>(line.utf16()), size) == size;
}

QString LogFilePath()
{
    QMutexLocker lock(&gLogLock);
    return gLogFile ? gLogFile->fileName() : QString();
}

void WriteLogLine(const QString& text)
{
    if (text.isEmpty())
        return;
    WriteFormatted(TimeStamp() + QLatin1Char('\t') + text + QStringLiteral("\r\n"));
}

// The tab makes the joined text non-empty, so an empty text still writes a line here, whereas
// WriteLogTagged skips it.
void WriteLog(const QString& tag, const QString& text)
{
    WriteLogLine(tag + QLatin1Char('\t') + text);
}

void WriteLogTagged(const QString& tag, const QString& text)
{
    if (text.isEmpty())
        return;
    WriteFormatted(TimeStamp() + QLatin1Char('\t') + tag + QLatin1Char('\t') + text + QStringLiteral("\r\n"));
}

void WriteLogException(const QString& where, const QString& className, const QString& message)
{
    // One arg call fills all three places in a single pass, so a "%1" inside a message stays as it
    // is.
    WriteFormatted(TimeStamp() + QLatin1Char('\t')
                   + QStringLiteral("%1 : %2 Raised ( %3 )").arg(where, className, message) + QStringLiteral("\r\n"));
}

void WriteLogFailed(const QString& what, const QString& className, const QString& message)
{
    WriteFormatted(TimeStamp() + QLatin1Char('\t')
                   + QStringLiteral("%1 is Failed. ( %2 Raised ( %3 ) )").arg(what, className, message)
                   + QStringLiteral("\r\n"));
}

void WriteLogException(const QString& where, const Exception& e)
{
    WriteLogException(where, e.className(), e.message());
}

void WriteLogFailed(const QString& what, const Exception& e)
{
    WriteLogFailed(what, e.className(), e.message());
}

void WriteLogException(const QString& where, std::exception_ptr error)
{
    const TExceptionInfo caught = DescribeException(error);
    WriteLogException(where, caught.ClassName, caught.Message);
}

void WriteLogFailed(const QString& what, std::exception_ptr error)
{
    const TExceptionInfo caught = DescribeException(error);
    WriteLogFailed(what, caught.ClassName, caught.Message);
}

void DescribeException(std::exception_ptr error, QString& className, QString& message)
{
    // The one-argument overload does the work; this only splits its result into two strings.
    const TExceptionInfo caught = DescribeException(error);
    className = caught.ClassName;
    message = caught.Message;
}

QString LogHead(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    // A 2500-character text cut at 2000 ends in " ... (2500 characters in all)", so the result
    // exceeds maxChars by that note.
    return text.left(maxChars) + QStringLiteral(" ... (%1 characters in all)").arg(text.size());
}
