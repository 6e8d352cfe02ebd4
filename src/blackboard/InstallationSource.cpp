/*
 * Reads one app's section of the installation file into pairing infos, and rewrites the file to
 * clear the carried-over flag or to drop entries. Both public operations follow the same path:
 * take the stores' lock, load the file into a JSON tree, find the app's section in it, work on
 * that tree and save it whole. What the readers reject therefore still goes back into the file.
 * Listing turns failures into result codes and log lines, while forgetting lets a failed save
 * reach its caller.
 */
#include "blackboard/InstallationSource.h"

#include "blackboard/InstallationStores.h"
#include "shell/AppFolders.h"
#include "shell/FileFunctions.h"
#include "shell/Json.h"
#include "shell/Log.h"
#include "platform/InputFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QSet>

namespace {

const QString LogTag = QStringLiteral("InstallationSource");

// Far beyond any real list of installations.
constexpr qint64 InstallationFileSizeLimit = 16 * 1024 * 1024;

// An empty name means the app has no section; both public operations then return before they lock
// or touch the file.
QString SectionName(TTargetAppType app)
{
    switch (app) {
    case tatNormal: return QStringLiteral("blackboard");
    case tatDekigata: return QStringLiteral("asbuilt");
    default: return QString();
    }
}

// The file's JSON object, or the result code of why there is none.
struct TLoaded {
    // Empty exactly when ResultCode is not ResultOk, so callers test this member before they use
    // the tree.
    std::optional<TJson> Root;
    int ResultCode = TInstallationSource::ResultOk;
};

TLoaded LoadFile()
{
    const QString path = TInstallationSource::FilePath();
    // Tested before reading so that a file nobody has created yet gives ResultFileMissing and not
    // the code of a failed read.
    if (!QFileInfo::exists(path)) {
        WriteLog(LogTag, QStringLiteral("installation file not found. (%1)").arg(path));
        return {std::nullopt, TInstallationSource::ResultFileMissing};
    }
    QByteArray bytes;
    try {
        bytes = ReadInputFile(path, InstallationFileSizeLimit);
    } catch (const Exception& e) {
        WriteLogFailed(LogTag + QStringLiteral(".LoadFile"), e);
        return {std::nullopt, TInstallationSource::ResultFileUnreadable};
    }
    // The file is rewritten from this model: every member and every number stays as
    // the administrator wrote it; the readers see the first member of a name.
    QString error;
    std::optional<TJson> root = ParseJson(bytes, JsonAsWritten, &error);
    // Text that does not parse keeps the parser's message; text that parses to something else,
    // such as [1], gets this one. Both end as ResultFileMalformed.
    if (root && !root->is_object())
        error = QStringLiteral("no object");
    if (!root || !root->is_object()) {
        WriteLog(LogTag, QStringLiteral("installation file is no JSON object: %1. (%2)").arg(error, path));
        return {std::nullopt, TInstallationSource::ResultFileMalformed};
    }
    return {std::move(root), TInstallationSource::ResultOk};
}

// The app's section and its installation array; nullptr members when the file has no
// section; false when the section has another shape.
struct TSection {
    // Both pointers lead into the tree given to FindSection and own nothing: that tree must
    // outlive them, and changes made through them are what Save writes.
    TJson* Object = nullptr;
    TJson* Installations = nullptr;
};

// A member to change in place (the first of its name, as the readers see it).
TJson* MutableMember(TJson& object, const QString& name)
{
    if (!object.is_object())
        return nullptr;
    // find leaves the tree alone when the name is missing, whereas operator[] would add a null
    // member that the next save would write to the file.
    const auto it = object.find(ToUtf8Std(name));
    return it == object.end() ? nullptr : &*it;
}

bool FindSection(TJson& root, const QString& name, TSection& section)
{
    TJson* found = MutableMember(root, name);
    // A missing section is no failure: the result is true with Object still null, so callers check
    // the pointers as well as the return value.
    if (!found)
        return true;
    if (!found->is_object()) {
        WriteLog(LogTag, QStringLiteral("section \"%1\" is no object.").arg(name));
        return false;
    }
    section.Object = found;
    TJson* list = MutableMember(*found, QStringLiteral("installations"));
    if (list && !list->is_array()) {
        WriteLog(LogTag, QStringLiteral("\"installations\" of \"%1\" is no array.").arg(name));
        return false;
    }
    section.Installations = list;
    return true;
}

// One installation entry, or nothing with the reason logged.
TPairingInfoPtr ReadEntry(const TJson& entry, const QString& section, int position)
{
    // Each rejection returns through here, giving the null pointer by which the listing knows to
    // go on with the next entry.
    auto skip = [&](const QString& why) {
        WriteLog(LogTag, QStringLiteral("installation %1 of \"%2\" left out: %3.").arg(position).arg(section, why));
        return TPairingInfoPtr();
    };
    if (!entry.is_object())
        return skip(QStringLiteral("no object"));
    QString texts[3];
    const char* names[3] = {"serialId", "appId", "pairingKey"};
    for (int i = 0; i < 3; ++i) {
        // An absent member leaves its text empty, while one of another type rejects the entry.
        // Only the first two texts are required below, so an entry without "pairingKey" is
        // accepted with an empty key.
        const TJson* member = FindJsonMember(entry, QString::fromLatin1(names[i]));
        if (member && !member->is_string())
            return skip(QStringLiteral("\"%1\" is no string").arg(QString::fromLatin1(names[i])));
        if (member)
            texts[i] = member->get<QString>();
    }
    if (texts[0].isEmpty())
        return skip(QStringLiteral("no \"serialId\""));
    // Without it no upload can name the installation.
    if (texts[1].isEmpty())
        return skip(QStringLiteral("no \"appId\" (serial id %1)").arg(texts[0]));
    QList<int> types;
    if (const TJson* list = FindJsonMember(entry, QStringLiteral("priorityBlackboardTypes"))) {
        if (!list->is_array())
            return skip(QStringLiteral("\"priorityBlackboardTypes\" is no array"));
        for (const TJson& item : *list) {
            // One unusable item rejects the whole entry, not just the item. An absent or empty
            // array is fine and gives an empty type list.
            const std::optional<int> type = item.is_number_integer() ? JsonToInt(item) : std::nullopt;
            if (!type)
                return skip(QStringLiteral("\"priorityBlackboardTypes\" holds no whole numbers"));
            types.append(*type);
        }
    }
    // The constructor takes app id, pairing key, serial id, which is not the order of the names
    // array. All three are strings, so a mix-up would still compile.
    return std::make_shared<TPairingInfo>(texts[1], texts[2], texts[0], types);
}

void Save(const TJson& root)
{
    // Errors pass through to the caller: the listing catches them, ForgetInstallation does not.
    SaveFileBytes(TInstallationSource::FilePath(), ToJsonBytes(root));
}

}  // namespace

QString TInstallationSource::FilePath()
{
    return QDir(GetAppDataDir()).filePath(QStringLiteral("Installations.json"));
}

TInstallationList TInstallationSource::ListInstallations(TTargetAppType app)
{
    TInstallationList result;
    const QString sectionName = SectionName(app);
    if (sectionName.isEmpty())
        return result;
    // Held from loading to saving; otherwise another operation could rewrite the file in between
    // and its change would be overwritten with this older tree.
    QMutexLocker lock(&TInstallationStores::Lock());
    TLoaded loaded = LoadFile();
    if (!loaded.Root) {
        result.ResultCode = loaded.ResultCode;
        return result;
    }
    TSection section;
    if (!FindSection(*loaded.Root, sectionName, section)) {
        result.ResultCode = ResultFileMalformed;
        return result;
    }
    if (!section.Object)
        return result;

    if (section.Installations) {
        QSet<QString> seen;
        int position = 0;
        for (const TJson& entry : *section.Installations) {
            // The position counts from 1 and includes rejected entries, so the number in the log
            // matches the place in the file.
            TPairingInfoPtr info = ReadEntry(entry, sectionName, ++position);
            if (!info)
                continue;
            // The first usable entry wins. Since this test follows ReadEntry, a rejected entry
            // does not claim its serial id: if the first "A" lacks an app id and the second is
            // complete, the second is listed.
            if (seen.contains(info->SerialId())) {
                WriteLog(LogTag, QStringLiteral("installation %1 of \"%2\" left out: serial id listed before.")
                                     .arg(position).arg(sectionName));
                continue;
            }
            seen.insert(info->SerialId());
            result.Installations.append(info);
        }
    }

    const TJson* carried = FindJsonMember(*section.Object, QStringLiteral("carriedOver"));
    // Only a JSON true counts. Without it nothing is saved, so an ordinary listing does not write
    // the file.
    if (carried && carried->is_boolean() && carried->get<bool>()) {
        result.CarriedOver = true;
        (*section.Object)["carriedOver"] = false;
        // A failed save costs neither the list nor the notice: CarriedOver is already set, and the
        // flag still standing in the file makes the next listing report it again.
        try {
            Save(*loaded.Root);
        } catch (const Exception& e) {
            WriteLogFailed(LogTag + QStringLiteral(".ClearCarriedOver"), e);
        }
    }
    return result;
}

bool TInstallationSource::ForgetInstallation(TTargetAppType app, const QString& serialId)
{
    const QString sectionName = SectionName(app);
    if (sectionName.isEmpty())
        return false;
    QMutexLocker lock(&TInstallationStores::Lock());
    TLoaded loaded = LoadFile();
    TSection section;
    if (!loaded.Root || !FindSection(*loaded.Root, sectionName, section) || !section.Installations)
        return false;

    TJson& list = *section.Installations;
    const auto before = list.size();
    // Removes all matches, including repeats the listing left out; otherwise a second "A" would
    // show up once the first was gone. Ids A, B, A become B. The end is fetched anew on each pass
    // because erase invalidates it.
    for (auto it = list.begin(); it != list.end();) {
        // Entries that are no objects or have no string serial id cannot match and stay in the
        // file.
        const TJson* id = it->is_object() ? FindJsonMember(*it, QStringLiteral("serialId")) : nullptr;
        if (id && id->is_string() && id->get<QString>() == serialId)
            it = list.erase(it);
        else
            ++it;
    }
    // Without a match the file is not rewritten.
    if (list.size() == before)
        return false;
    Save(*loaded.Root);
    WriteLog(LogTag, QStringLiteral("installation %1 of \"%2\" forgotten.").arg(serialId, sectionName));
    return true;
}
