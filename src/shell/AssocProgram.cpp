/*
 * Finds the program for a file extension in two steps: a source object supplies the handler's
 * command line, and GetAssocProgram reduces it to what the caller wants. The built-in source goes
 * from extension to MIME type, from there through xdg-mime to a desktop entry, and reads that
 * entry's Exec line. A failure at any of these steps gives an empty string, which CheckPdfViewer
 * reports as false.
 */
#include "shell/AssocProgram.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace {

TAssocSource* gSource = nullptr;

// The Exec line of an installed desktop entry, or empty.
QString DesktopEntryExec(const QString& desktopId)
{
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    // A desktop entry may hold further groups, such as actions, with Exec lines of their own; the
    // flag limits the search to the main group.
    bool inEntry = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            return line.mid(5);
    }
    return QString();
}

// The first word of a command line, unquoted, resolved through PATH when bare.
QString ExecutableOf(const QString& commandLine)
{
    QString word;
    const QString text = commandLine.trimmed();
    if (text.startsWith(QLatin1Char('"'))) {
        const qsizetype end = text.indexOf(QLatin1Char('"'), 1);
        // Without a closing quote the length is -1, which takes the rest of the text.
        word = text.mid(1, end < 0 ? -1 : end - 1);
    } else {
        word = text.section(QLatin1Char(' '), 0, 0);
    }
    // A word with a slash is already a path and skips the PATH search.
    if (word.isEmpty() || word.contains(QLatin1Char('/')))
        return word;
    const QString found = QStandardPaths::findExecutable(word);
    return found.isEmpty() ? word : found;
}

}  // namespace

TAssocSource::~TAssocSource() = default;

QString TAssocSource::Command(const QString& extension)
{
    // MatchExtension judges by the name alone, so the made-up file "x.pdf" need not exist.
    const QString mime = QMimeDatabase().mimeTypeForFile(QStringLiteral("x") + extension, QMimeDatabase::MatchExtension).name();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), mime});
    // This also covers a missing xdg-mime, since waiting for a process that failed to start
    // returns false; a hanging one costs the caller up to five seconds.
    if (!query.waitForFinished(5000) || query.exitCode() != 0)
        return QString();
    const QString desktopId = QString::fromUtf8(query.readAllStandardOutput()).trimmed();
    return desktopId.isEmpty() ? QString() : DesktopEntryExec(desktopId);
}

TAssocSource& TAssocSource::Instance()
{
    static TAssocSource real;
    return gSource ? *gSource : real;
}

void TAssocSource::SetInstance(TAssocSource* source) { gSource = source; }

QString GetAssocProgram(const QString& extension, bool command, bool keepArguments)
{
    const QString line = TAssocSource::Instance().Command(extension);
    if (line.isEmpty())
        return QString();
    QString result = command ? line : ExecutableOf(line);
    if (!keepArguments) {
        // For "/usr/bin/evince" %U, quotes included, the match is at index 16 and 17 characters
        // remain, closing quote included. A command without quotes keeps its arguments.
        const qsizetype cut = result.indexOf(QStringLiteral("\" "));
        if (cut >= 0)
            result.truncate(cut + 1);
    }
    return result;
}

bool CheckPdfViewer()
{
    const QString program = GetAssocProgram(QStringLiteral(".pdf"), false, false);
    return !program.isEmpty() && QFileInfo(program).isFile();
}
