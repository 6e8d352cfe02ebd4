// Stand-in for the album product's main executable "PELLARO.exe".
//
// It answers every command from the scenario file "scenario.txt" beside the
// executable and records each call in the folder "record" beside it.
//
// Scenario file: UTF-8, one directive per line; blank lines and lines starting with
// "#" are ignored.
//   [<word> <target>]  starts the reply to a command. The word is the argument after
//                      "--command" and the target the argument after "--target";
//                      "--show <id>" is the word "show" with the id as target; a call
//                      without arguments is the word "boot" with an empty target.
//                      "*" as target matches any target, "*" as word any word. The
//                      first entry with the exact word and target wins, else the first
//                      of the word with "*", else the first "[* *]"; with none nothing
//                      is printed.
//   out <text>         prints the text and LF on standard output (text as it stands)
//   err <text>         prints the text and LF on standard error
//   raw <text>         prints the text on standard output without a line break
//   progress <d> <t>   prints the progress line {"total":<t>,"done":<d>}
//   sleep <ms>         pauses (between lines; before the exit when last)
//   stay               keeps running until the file "release" appears beside the
//                      executable (or its parent ends, or 120 s passed)
//   exit <code>        the exit code (0 without it)
//   store              (store mode) the store answers the call now, as it would without
//                      the entry; the directives after it are not read
//
// Store mode: while the folder "store" beside the executable exists, the store answers
// the commands it keeps (AlbumStore.h) unless the scenario has an entry for the call's
// word ("[<word> <target>]" or "[<word> *]"; "[* *]" does not count there).
//
// Record: every call makes the next free folder "record/0001", "record/0002", ...
// holding "args.txt" (each argument on its own line, UTF-8, LF) and a copy of every
// argument that names an existing "*.json" file, under that file's name.

#include "AlbumStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <optional>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

struct TCall {
    QString Word;
    QString Target;
};

TCall ClassifyCall(const QStringList& args)
{
    TCall call;
    if (args.isEmpty()) {
        call.Word = QStringLiteral("boot");
        return call;
    }
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--command"))
            call.Word = args[i + 1];
        else if (args[i] == QLatin1String("--target"))
            call.Target = args[i + 1];
        else if (args[i] == QLatin1String("--show")) {
            call.Word = QStringLiteral("show");
            call.Target = args[i + 1];
        }
    }
    return call;
}

void Record(const QString& home, const QStringList& args)
{
    QDir dir(home);
    dir.mkpath(QStringLiteral("record"));
    QString folder;
    for (int n = 1; n < 100000; ++n) {
        const QString name = QStringLiteral("record/%1").arg(n, 4, 10, QLatin1Char('0'));
        if (!dir.exists(name) && dir.mkdir(name)) {
            folder = dir.filePath(name);
            break;
        }
    }
    if (folder.isEmpty())
        return;
    QFile argsFile(folder + QStringLiteral("/args.txt"));
    if (argsFile.open(QIODevice::WriteOnly)) {
        for (const QString& a : args)
            argsFile.write(a.toUtf8() + '\n');
    }
    for (const QString& a : args) {
        const QFileInfo fi(a);
        if (a.endsWith(QLatin1String(".json")) && fi.isFile())
            QFile::copy(a, folder + QLatin1Char('/') + fi.fileName());
    }
}

// The directive lines of the entry that answers the call; with storeAnswers, only an
// entry written for the call's word (the store answers the rest).
std::optional<QStringList> FindEntry(const QString& scenarioPath, const TCall& call, bool storeAnswers)
{
    QFile file(scenarioPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    QList<QStringList> entries[3];  // exact, word with "*", "[* *]"
    QStringList* current = nullptr;
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            const QString head = line.mid(1, line.size() - 2);
            const qsizetype blank = head.indexOf(QLatin1Char(' '));
            const QString word = blank < 0 ? head : head.left(blank);
            const QString target = blank < 0 ? QString() : head.mid(blank + 1);
            int rank = -1;
            if (word == call.Word && target == call.Target)
                rank = 0;
            else if (word == call.Word && target == QLatin1String("*"))
                rank = 1;
            else if (word == QLatin1String("*") && target == QLatin1String("*"))
                rank = 2;
            if (rank < 0) {
                current = nullptr;
                continue;
            }
            entries[rank].append(QStringList());
            current = &entries[rank].last();
            continue;
        }
        if (current)
            current->append(line);
    }
    for (int rank = 0; rank < (storeAnswers ? 2 : 3); ++rank)
        if (!entries[rank].isEmpty())
            return entries[rank].first();
    return std::nullopt;
}

void Print(FILE* stream, const QByteArray& bytes)
{
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    fflush(stream);
}

void Stay(const QString& home)
{
#ifdef Q_OS_UNIX
    const pid_t parent = getppid();
#endif
    const QString release = home + QStringLiteral("/release");
    for (int i = 0; i < 120 * 50; ++i) {
        if (QFileInfo::exists(release))
            return;
#ifdef Q_OS_UNIX
        if (getppid() != parent)
            return;
#endif
        QThread::msleep(20);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString home = QCoreApplication::applicationDirPath();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    Record(home, args);

    const TCall call = ClassifyCall(args);
    const QString storeFolder = home + QStringLiteral("/store");
    const bool storeAnswers = QFileInfo(storeFolder).isDir() && TAlbumStore::Handles(call.Word);
    const std::optional<QStringList> entry = FindEntry(home + QStringLiteral("/scenario.txt"), call, storeAnswers);
    if (!entry && storeAnswers)
        return TAlbumStore(storeFolder).Run(call.Word, call.Target, args);

    int exitCode = 0;
    const QStringList directives = entry.value_or(QStringList());
    for (const QString& d : directives) {
        const qsizetype blank = d.indexOf(QLatin1Char(' '));
        const QString verb = blank < 0 ? d : d.left(blank);
        const QString rest = blank < 0 ? QString() : d.mid(blank + 1);
        if (verb == QLatin1String("out"))
            Print(stdout, rest.toUtf8() + '\n');
        else if (verb == QLatin1String("err"))
            Print(stderr, rest.toUtf8() + '\n');
        else if (verb == QLatin1String("raw"))
            Print(stdout, rest.toUtf8());
        else if (verb == QLatin1String("progress")) {
            const QStringList n = rest.split(QLatin1Char(' '));
            Print(stdout, QStringLiteral("{\"total\":%1,\"done\":%2}\n").arg(n.value(1), n.value(0)).toUtf8());
        } else if (verb == QLatin1String("sleep"))
            QThread::msleep(rest.toULong());
        else if (verb == QLatin1String("stay"))
            Stay(home);
        else if (verb == QLatin1String("exit"))
            exitCode = rest.toInt();
        else if (verb == QLatin1String("store") && storeAnswers)
            return TAlbumStore(storeFolder).Run(call.Word, call.Target, args);
    }
    return exitCode;
}
