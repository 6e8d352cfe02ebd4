// Stand-in for the album product's as-built client "PELLAROCLI.exe".
//
// It keeps the as-built file books of the album product's constructions in a store
// folder beside the executable and answers the four commands from it:
//   --command get-dekigata-archive --constructionId <id> --outDekigataArchivePath <file>
//   --command get-dekigata-data --constructionId <id> --documentIds <a,b,...> --outDekigataDataPath <file>
//   --command update-dekigata-data --constructionId <id> --inDekigataDataPath <file>
//   --command dekigata-show --constructionId <id>
// Each prints one progress line {"total":t,"progress":p} per item handled, then its
// answer {"code":200} (or another code, below) as the last line.
//
// Store: "dekigata-store/<constructionId>.json", UTF-8:
//   {"constructionName":"...","books":[{"type":"Book","archiveId":1,"documentId":11,
//     "name":"...","thumbnail":"<file in dekigata-store>","document":{<one element of
//     DekigataData.json's "dekigata">}}, ...]}
// get-dekigata-archive writes {"archives":[{"type","archiveId","documentId","name",
// "thumbnailFilePath"}]} with each thumbnail copied into "<output folder>/thumbnails";
// a construction without a store file has no books. get-dekigata-data writes
// {"constructionId","constructionName","dekigata":[documents in the order asked]};
// a document id that is no book answers 201, a book whose document has no stations
// 202 (no file is written then). update-dekigata-data applies the file's "merge"
// entries: "mergeType" 1 replaces the document of the book whose documentId is
// "targetId" (the book keeps its name and ids), 0 adds a new book named by the
// document's "documentName" with the next free archive and document ids; a
// construction without a store file gets one with the file's "constructionName". A
// file without a "merge" array, or an entry whose document is not in "dekigata",
// answers 400 and changes nothing.
//
// Faults: "cli-scenario.txt" beside the executable, one directive a line, each
// "<command word or *> <directive>"; every line that matches the command applies:
//   code <n>          answer {"code":<n>} and leave the store and output file alone
//   code-text <n>     answer {"code":"<n>"} (the code as a text), otherwise as 200
//   answer <text>     print the text as the last line in place of the answer
//   no-file           do not write the output file
//   file <text>       write the text as the output file in place of its content
//   progress <p> <t>  print {"total":<t>,"progress":<p>} before the answer
//   out <text>        print the text as a line before the answer
//   stay              before answering, keep running until the file "cli-release"
//                     appears beside the executable (or 120 s passed)
//
// Numbers: the client reads any valid JSON and keeps each number as it was written; a
// number that is no plain integer of 64 bits (a fraction, an exponent, -0, a longer
// integer) passes through its files and store as its own text.
//
// Record: every call makes the next free folder "cli-record/0001", ... holding
// "args.txt" (each argument on its own line, UTF-8, LF) and a copy of the input file
// of update-dekigata-data under its own name.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

using json = nlohmann::ordered_json;

namespace {

QString gHome;

void Print(const QByteArray& line)
{
    const QByteArray bytes = line + '\n';
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

QString Arg(const QStringList& args, const char* name)
{
    const qsizetype i = args.indexOf(QLatin1String(name));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

void Record(const QStringList& args)
{
    QDir dir(gHome);
    dir.mkpath(QStringLiteral("cli-record"));
    QString folder;
    for (int n = 1; n < 100000; ++n) {
        const QString name = QStringLiteral("cli-record/%1").arg(n, 4, 10, QLatin1Char('0'));
        if (!dir.exists(name) && dir.mkdir(name)) {
            folder = dir.filePath(name);
            break;
        }
    }
    if (folder.isEmpty())
        return;
    QFile argsFile(folder + QStringLiteral("/args.txt"));
    if (argsFile.open(QIODevice::WriteOnly))
        for (const QString& a : args)
            argsFile.write(a.toUtf8() + '\n');
    const QString in = Arg(args, "--inDekigataDataPath");
    if (!in.isEmpty() && QFileInfo(in).isFile())
        QFile::copy(in, folder + QLatin1Char('/') + QFileInfo(in).fileName());
}

struct TScenario {
    std::optional<int> Code;
    std::optional<QString> CodeText;
    std::optional<QString> Answer;
    bool NoFile = false;
    bool Stay = false;
    std::optional<QString> File;
    QList<QByteArray> Before;
};

TScenario ReadScenario(const QString& word)
{
    TScenario s;
    QFile file(gHome + QStringLiteral("/cli-scenario.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return s;
    for (QString line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() < 2 || (parts[0] != word && parts[0] != QLatin1String("*")))
            continue;
        const QString verb = parts[1];
        const QString rest = parts.mid(2).join(QLatin1Char(' '));
        if (verb == QLatin1String("code"))
            s.Code = rest.toInt();
        else if (verb == QLatin1String("code-text"))
            s.CodeText = rest;
        else if (verb == QLatin1String("answer"))
            s.Answer = rest;
        else if (verb == QLatin1String("no-file"))
            s.NoFile = true;
        else if (verb == QLatin1String("file"))
            s.File = rest;
        else if (verb == QLatin1String("progress"))
            s.Before.append(QStringLiteral("{\"total\":%1,\"progress\":%2}").arg(parts.value(3), parts.value(2)).toUtf8());
        else if (verb == QLatin1String("out"))
            s.Before.append(rest.toUtf8());
        else if (verb == QLatin1String("stay"))
            s.Stay = true;
    }
    return s;
}

// Outside the strings, every valid number that is no plain integer becomes the string
// of a control character and its text, which nlohmann holds whatever the range and
// WriteJson turns back into the number as written.
QByteArray ProtectNumbers(const QByteArray& text)
{
    static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
    QByteArray out;
    qsizetype i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '"') {
            qsizetype j = i + 1;
            while (j < text.size() && text[j] != '"')
                j += text[j] == '\\' ? 2 : 1;
            out += text.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c != '-' && (c < '0' || c > '9')) {
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || QByteArray("+-.eE").contains(text[j])))
            ++j;
        const QByteArray run = text.mid(i, j - i);
        const bool plain = run.size() <= 18 && run != "-0" && !run.contains('.') && !run.contains('e') && !run.contains('E');
        out += !plain && number.match(QString::fromLatin1(run)).hasMatch() ? "\"\\u0001" + run + '"' : run;
        i = j;
    }
    return out;
}

std::optional<json> ReadJson(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = ProtectNumbers(file.readAll());
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

bool WriteJson(const QString& path, const json& value)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    static const QRegularExpression kept(QStringLiteral("\"\\\\u0001([-+.eE0-9]+)\""));
    const std::string text = QString::fromStdString(value.dump()).replace(kept, QStringLiteral("\\1")).toStdString();
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.data(), qint64(text.size())) == qint64(text.size());
}

QString StorePath(const QString& constructionId)
{
    return gHome + QStringLiteral("/dekigata-store/%1.json").arg(constructionId);
}

json LoadStore(const QString& constructionId)
{
    std::optional<json> store = ReadJson(StorePath(constructionId));
    if (!store || !store->is_object())
        store = json::object();
    if (!store->contains("books") || !(*store)["books"].is_array())
        (*store)["books"] = json::array();
    if (!store->contains("constructionName"))
        (*store)["constructionName"] = "";
    return *store;
}

long long IntOf(const json& obj, const char* name)
{
    if (!obj.is_object() || !obj.contains(name) || !obj[name].is_number_integer())
        return 0;
    return obj[name].get<long long>();
}

json* FindBook(json& store, long long documentId)
{
    for (json& book : store["books"])
        if (IntOf(book, "documentId") == documentId)
            return &book;
    return nullptr;
}

void Progress(int done, int total)
{
    Print(QStringLiteral("{\"total\":%1,\"progress\":%2}").arg(total).arg(done).toUtf8());
}

// The answer's code and, for update-dekigata-data, whether the store was changed.
int GetArchive(const QStringList& args, const TScenario& s)
{
    const QString id = Arg(args, "--constructionId");
    const QString out = Arg(args, "--outDekigataArchivePath");
    json store = LoadStore(id);
    json archives = json::array();
    const int total = int(store["books"].size());
    int done = 0;
    for (const json& book : store["books"]) {
        json entry;
        entry["type"] = book.value("type", "Book");
        entry["archiveId"] = IntOf(book, "archiveId");
        entry["documentId"] = IntOf(book, "documentId");
        entry["name"] = book.value("name", "");
        QString thumb;
        const QString stored = QString::fromStdString(book.value("thumbnail", ""));
        if (!stored.isEmpty()) {
            thumb = QFileInfo(out).absolutePath()
                    + QStringLiteral("/thumbnails/%1.png").arg(IntOf(book, "archiveId"));
            QDir().mkpath(QFileInfo(thumb).absolutePath());
            QFile::copy(gHome + QStringLiteral("/dekigata-store/") + stored, thumb);
        }
        entry["thumbnailFilePath"] = thumb.toStdString();
        archives.push_back(entry);
        Progress(++done, total);
    }
    if (!s.NoFile && !WriteJson(out, json{{"archives", archives}}))
        return 500;
    return 200;
}

int GetData(const QStringList& args, const TScenario& s)
{
    const QString id = Arg(args, "--constructionId");
    json store = LoadStore(id);
    json documents = json::array();
    const QStringList ids = Arg(args, "--documentIds").split(QLatin1Char(','), Qt::SkipEmptyParts);
    int done = 0;
    for (const QString& d : ids) {
        const json* book = FindBook(store, d.toLongLong());
        if (!book)
            return 201;
        const json document = book->value("document", json::object());
        if (!document.contains("stationPoints") || document["stationPoints"].empty())
            return 202;
        documents.push_back(document);
        Progress(++done, int(ids.size()));
    }
    json file;
    file["constructionId"] = id.toLongLong();
    file["constructionName"] = store["constructionName"];
    file["dekigata"] = documents;
    if (!s.NoFile && !WriteJson(Arg(args, "--outDekigataDataPath"), file))
        return 500;
    return 200;
}

int Update(const QStringList& args)
{
    const QString id = Arg(args, "--constructionId");
    const std::optional<json> in = ReadJson(Arg(args, "--inDekigataDataPath"));
    if (!in || !in->is_object() || !in->contains("merge") || !(*in)["merge"].is_array())
        return 400;
    json store = LoadStore(id);
    if (!QFileInfo::exists(StorePath(id)))
        store["constructionName"] = in->value("constructionName", "");
    const json& merge = (*in)["merge"];
    int done = 0;
    for (const json& entry : merge) {
        const long long documentId = IntOf(entry, "documentId");
        const json* document = nullptr;
        if (in->contains("dekigata") && (*in)["dekigata"].is_array())
            for (const json& d : (*in)["dekigata"])
                if (IntOf(d, "documentId") == documentId) {
                    document = &d;
                    break;
                }
        if (!document)
            return 400;
        json copy = *document;
        if (IntOf(entry, "mergeType") == 1) {
            json* book = FindBook(store, IntOf(entry, "targetId"));
            if (!book)
                return 400;
            copy["documentId"] = IntOf(*book, "documentId");
            (*book)["document"] = copy;
        } else {
            long long archiveId = 0, docId = 0;
            for (const json& book : store["books"]) {
                archiveId = std::max(archiveId, IntOf(book, "archiveId"));
                docId = std::max(docId, IntOf(book, "documentId"));
            }
            copy["documentId"] = docId + 1;
            json book;
            book["type"] = "Book";
            book["archiveId"] = archiveId + 1;
            book["documentId"] = docId + 1;
            book["name"] = document->value("documentName", "");
            book["document"] = copy;
            store["books"].push_back(book);
        }
        Progress(++done, int(merge.size()));
    }
    return WriteJson(StorePath(id), store) ? 200 : 500;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    gHome = QCoreApplication::applicationDirPath();
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    Record(args);

    const QString word = Arg(args, "--command");
    const TScenario s = ReadScenario(word);
    for (const QByteArray& line : s.Before)
        Print(line);
    if (s.Stay) {
        QElapsedTimer waited;
        waited.start();
        while (!QFileInfo::exists(gHome + QStringLiteral("/cli-release")) && waited.elapsed() < 120000)
            QThread::msleep(20);
    }
    int code = 0;
    if (s.Code)
        code = *s.Code;
    else if (word == QLatin1String("get-dekigata-archive"))
        code = GetArchive(args, s);
    else if (word == QLatin1String("get-dekigata-data"))
        code = GetData(args, s);
    else if (word == QLatin1String("update-dekigata-data"))
        code = Update(args);
    else if (word == QLatin1String("dekigata-show"))
        code = 200;
    else
        code = 400;
    const QString out = Arg(args, word == QLatin1String("get-dekigata-archive") ? "--outDekigataArchivePath"
                                                                                 : "--outDekigataDataPath");
    if (s.File && !out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(s.File->toUtf8());
    }
    if (s.Answer)
        Print(s.Answer->toUtf8());
    else if (s.CodeText && code == 200)
        Print(QStringLiteral("{\"code\":\"%1\"}").arg(*s.CodeText).toUtf8());
    else
        Print(QStringLiteral("{\"code\":%1}").arg(code).toUtf8());
    return 0;
}
