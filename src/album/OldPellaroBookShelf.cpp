/*
 * Reads bookshelf folders of older releases and answers whether one of them bears a given
 * construction's name. The constructor does all the loading: first the profile, which gives the
 * name and may redirect the data folder, then the construction XML from the folder that results.
 * SameNameBKSExists goes through the listed applications, builds such an object for the subfolders
 * of their data paths and compares names until one matches. A missing file is skipped, whereas one
 * that cannot be opened raises an error out of the constructor.
 */
#include "album/OldPellaroBookShelf.h"

#include "album/PellaroApplications.h"
#include "album/WindowsTextFile.h"
#include "shell/FileFunctions.h"
#include "shell/Log.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

namespace {

const QString ProfileName = QStringLiteral("BKSPROF.DAT");
const QString KoujiXmlName = QStringLiteral("KOUJI.XML");

QString ReadTextFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EOldPellaroBookShelfError(QStringLiteral("cannot read %1 : %2").arg(fileName, file.errorString()));
    return DecodeWindowsText(file.readAll());
}

// The text between the first "<tag>" and the first "</tag>" of the file, found by
// plain text search: the older releases' files are read as they are, whether or not
// they are well-formed XML. Empty when either tag is missing or the closing tag comes
// first.
QString TagText(const QString& text, const QString& tag)
{
    // Matches the bare tag only, so an opening tag with attributes is not found.
    const QString open = QLatin1Char('<') + tag + QLatin1Char('>');
    const QString close = QStringLiteral("</") + tag + QLatin1Char('>');
    // In "<a>12</a>" start is 0 and end is 5; the text begins at 0 + 3 and is 5 - 0 - 3 = 2
    // characters long. Both searches take the first hit in the whole file, whatever element
    // encloses it.
    const qsizetype start = text.indexOf(open);
    const qsizetype end = text.indexOf(close);
    if (start < 0 || end < 0 || end < start + open.size())
        return QString();
    return text.mid(start + open.size(), end - start - open.size());
}

}  // namespace

TOldPellaroBookShelf::TOldPellaroBookShelf(const QString& folder)
{
    FDataFolderPath = GetLongFileName(folder);
    // The number is what follows the first four characters of the folder's name: "ABCD0012" gives
    // 12, and a rest that is not an integer gives 0. It is taken before ReadProfile can replace
    // the path, so it belongs to the folder passed in.
    FDataFolderNum = StrToIntDef(QFileInfo(FDataFolderPath).fileName().mid(4), 0);
    const QString profile = FDataFolderPath + QLatin1Char('/') + ProfileName;
    if (LongPathFileExists(profile))
        ReadProfile(profile);
    // Must come after ReadProfile: when the profile names a DataDir, FDataFolderPath now points
    // there and the XML is looked for in that folder.
    const QString koujiXml = FDataFolderPath + QLatin1Char('/') + KoujiXmlName;
    if (LongPathFileExists(koujiXml))
        ReadKoujiXml(koujiXml);
}

void TOldPellaroBookShelf::ReadProfile(const QString& fileName)
{
    std::map<QString, QString> values;  // by lower-case name, the first line counting
    const QStringList lines = SplitTextLines(ReadTextFile(fileName));
    for (const QString& line : lines) {
        // The line is cut at its first equals sign, so the value may contain more of them:
        // "DataDir=/a=b" gives "/a=b".
        const qsizetype equal = line.indexOf(QLatin1Char('='));
        if (equal < 0)
            continue;
        values.emplace(line.left(equal).toLower(), line.mid(equal + 1));
    }
    const auto value = [&values](const char* name) {
        const auto it = values.find(QString::fromLatin1(name).toLower());
        return it == values.end() ? QString() : it->second;
    };
    FBookShelfName = value("bksname");
    const QString dataDir = value("DataDir");
    if (!dataDir.isEmpty())
        FDataFolderPath = GetLongFileName(dataDir);
}

void TOldPellaroBookShelf::ReadKoujiXml(const QString& fileName)
{
    const QString xml = ReadTextFile(fileName);
    const auto value = [&xml](const char* tag) { return TagText(xml, QString::fromUtf8(tag)); };
    // The order of the tags is their rank: a later one is used only when those before it are
    // missing or empty.
    const auto firstOf = [&value](std::initializer_list<const char*> tags) {
        for (const char* tag : tags) {
            const QString text = value(tag);
            if (!text.isEmpty())
                return text;
        }
        return QString();
    };

    FKijunNo = StrToIntDef(value("電子納品基準案"), 0);
    FNendo = StrToIntDef(value("発注年度"), 0);
    FKoujiId = firstOf({"工事番号", "設計書コード"});
    FStartDT = ParseDigitsDate(value("工期開始日"));
    FFinishDT = ParseDigitsDate(value("工期終了日"));
    // The other pair of tags is tried only when neither date could be read; with one valid date
    // the missing one stays 0.
    if (FStartDT == 0 && FFinishDT == 0) {
        FStartDT = ParseDigitsDate(value("履行期間-着手"));
        FFinishDT = ParseDigitsDate(value("履行期間-完了"));
    }
    FHachusha = firstOf({"発注者名称", "発注者機関事務所名"});
    // Trim removes the blanks at the ends, so three missing parts give an empty text; a missing
    // middle part leaves two blanks between the others.
    if (FHachusha.isEmpty())
        FHachusha = Trim(value("発注者-大分類") + QLatin1Char(' ') + value("発注者-中分類") + QLatin1Char(' ') +
                         value("発注者-小分類"));
    FJuchuusha = firstOf({"受注者名", "請負者名"});
}

TDateTime TOldPellaroBookShelf::ParseDigitsDate(const QString& text)
{
    static const QRegularExpression eightDigits(QStringLiteral("^[0-9]{8}$"));
    if (!eightDigits.match(text).hasMatch())
        return 0;
    try {
        // "20200401" splits into 2020, 4 and 1. "20201301" passes the digit test but has no valid
        // month, so EncodeDate raises and the answer is 0, which the caller takes as no date.
        return EncodeDate(text.left(4).toInt(), text.mid(4, 2).toInt(), text.mid(6, 2).toInt());
    } catch (const EConvertError&) {
        return 0;
    }
}

bool TOldPellaroUtils::SameNameBKSExists(const QString& koujiName)
{
    try {
        const QString wanted = Trim(koujiName);
        // A shelf without a profile has no name, and an empty wanted text would match it.
        if (wanted.isEmpty())
            return false;
        TPellaroApplications& applications = PellaroApplications();
        std::vector<TPellaroAppItem*> items;
        applications.ListupItems(items);
        for (TPellaroAppItem* item : items) {
            if (item->MajorVersion() < 15 || item->MajorVersion() > 18)
                continue;
            applications.SetUseItem(item);
            const QString dataPath = item->AppDataPath();
            if (dataPath.isEmpty() || !LongPathDirectoryExists(dataPath))
                continue;
            const QDir dir(dataPath);
            for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name)) {
                const QString folder = dir.filePath(name);
                try {
                    // Loads the whole shelf although only the name is compared, so a construction
                    // XML that cannot be read also takes the folder out of the search.
                    const TOldPellaroBookShelf bookShelf(folder);
                    if (Trim(bookShelf.BookShelfName()) == wanted)
                        return true;
                } catch (const Exception& e) {
                    // Caught per folder so that one failing shelf does not end the search; the
                    // loop goes on with the next name.
                    qDebug().noquote() << QStringLiteral("load BookShelf data failed. (%1 : %2)").arg(e.message(), folder);
                }
            }
        }
        return false;
    } catch (...) {
        // Ends in false as well, so false means that no match was found, not that every folder was
        // examined.
        WriteLogFailed(QStringLiteral("SameNameBKSExists"), std::current_exception());
    }
    return false;
}
