/*
 * Creates the report in a worker job: it registers a construction if none is set, rewrites the
 * "merge" list in the downloaded data file, and has the album product's command line take that
 * file in. DoExecute sets the order, and the static functions prepare the JSON for it.
 * WriteMergeInfo changes the cloud construction's own data file in place, and the update then
 * reads the same path, so the write must have succeeded first. Failures leave DoExecute as
 * exceptions, while a termination request ends it quietly between the steps.
 */
#include "asbuilt/ChouhyouCreator.h"

#include "album/P2019.h"
#include "platform/Clock.h"
#include "platform/InputFile.h"
#include "shell/Compat.h"
#include "shell/Json.h"

#include <QFileInfo>

namespace {

const QString kMerge = QStringLiteral("merge");

// Works on bytes, which suits UTF-8: CR and LF never occur inside a multi-byte character. Nothing
// replaces the break, so "a\r\nb" becomes "ab".
std::string WithoutLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n')
            out += c;
    return out;
}

}  // namespace

TChouhyouCreator::TChouhyouCreator(QObject* owner) : TCustomPellaroCliThread(owner) {}

TChouhyouCreator::~TChouhyouCreator() = default;

TJson TChouhyouCreator::CreateNewKoujiJson(const QString& name, const QDateTime& now)
{
    TJson json = TJson::object();
    json["knack"] = "CIVIL";
    json["year"] = now.date().year();
    json["constructionNumber"] = "";
    json["constructionName"] = name;
    // Machine files always carry the date with "/", whatever the user's settings.
    json["startDate"] = FormatDateTime(QStringLiteral("yyyy/mm/dd"), now);
    // 720 hours are 30 days, so a start on 10 April gives an end on 10 May.
    json["endDate"] = FormatDateTime(QStringLiteral("yyyy/mm/dd"), now.addSecs(720 * 3600));
    TJson contractee = TJson::object();
    for (const char* key : {"contracteeCode", "contracteeName", "largeCategory", "middleCategory", "smallCategory"})
        contractee[key] = "";
    json["contractee"] = contractee;
    TJson contractor = TJson::object();
    contractor["contractorCode"] = "";
    contractor["contractorName"] = "";
    json["contractor"] = contractor;
    return json;
}

std::vector<TChouhyouCreator::TMergeEntry> TChouhyouCreator::MergeEntries(const std::vector<TDekigataData*>& documents,
                                                                          bool mergeFileBook)
{
    std::vector<TMergeEntry> entries;
    for (const TDekigataData* document : documents) {
        TMergeEntry entry;
        entry.DocumentId = document->DocumentId();
        // With merging on, document 12 whose MergeDocumentId is 40 gets type 1 and target 40.
        // Without a positive merge id, or with merging off, the entry keeps its default type and
        // target; each document still gets its entry, in the given order.
        if (mergeFileBook && document->MergeDocumentId() > 0) {
            entry.MergeType = 1;
            entry.TargetId = document->MergeDocumentId();
        }
        entries.push_back(entry);
    }
    return entries;
}

// Puts the new list where the first "merge" stood, so members a, merge, b, merge become a, merge,
// b. The root must be a JSON object.
void TChouhyouCreator::ReplaceMergeInfo(TJson& root, const std::vector<TMergeEntry>& entries)
{
    TJson merge = TJson::array();
    for (const TMergeEntry& e : entries) {
        TJson item = TJson::object();
        item["documentId"] = e.DocumentId;
        item["mergeType"] = e.MergeType;
        // The target is written for type 1 alone; other entries carry no "targetId" member.
        if (e.MergeType == 1)
            item["targetId"] = e.TargetId;
        merge.push_back(std::move(item));
    }
    auto& members = root.get_ref<TJson::object_t&>();
    const std::string name = kMerge.toStdString();
    auto first = std::find_if(members.begin(), members.end(), [&](const auto& m) { return m.first == name; });
    if (first == members.end()) {
        AppendJsonMember(root, kMerge, std::move(merge));
        return;
    }
    // Tested before the assignment, so a wrong type leaves the root unchanged. Later members of
    // the name are removed without this test.
    if (!first->second.is_array())
        throw EInnerError(QStringLiteral("\"%1\" is not json array.").arg(kMerge));
    first->second = std::move(merge);
    // The album product reads one "merge": later members of the name go.
    for (auto it = std::next(first); it != members.end();) {
        // erase returns the element after the removed one, so the iterator advances by itself in
        // that case only.
        if (it->first == name)
            it = members.erase(it);
        else
            ++it;
    }
}

// Builds a cleaned copy by recursion through arrays and objects, member names included. Numbers,
// booleans and null are returned as they are.
TJson TChouhyouCreator::RemoveLineBreaks(const TJson& value)
{
    if (value.is_string())
        return TJson(WithoutLineBreaks(value.get_ref<const std::string&>()));
    if (value.is_array()) {
        TJson copy = TJson::array();
        for (const TJson& element : value)
            copy.push_back(RemoveLineBreaks(element));
        return copy;
    }
    if (value.is_object()) {
        // Built member by member, so that repeated names (also names that become equal
        // without their line breaks) all stay, in order.
        TJson copy = TJson::object();
        auto& members = copy.get_ref<TJson::object_t&>();
        for (const auto& [name, member] : value.get_ref<const TJson::object_t&>())
            members.emplace_back(WithoutLineBreaks(name), RemoveLineBreaks(member));
        return copy;
    }
    return value;
}

TJson TChouhyouCreator::MergedDataJson(const TJson& root, const std::vector<TMergeEntry>& entries)
{
    // Line breaks go first: a name that only becomes "merge" without them is then found and
    // replaced like the others.
    TJson merged = RemoveLineBreaks(root);
    ReplaceMergeInfo(merged, entries);
    return merged;
}

void TChouhyouCreator::WriteMergeInfo(const QString& path, const std::vector<TMergeEntry>& entries)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || info.isDir())
        throw EInnerError(QStringLiteral("json file not exists. (%1)").arg(path));
    std::optional<TJson> root = ParseJsonObject(ReadInputFile(path, JsonFileSizeLimit), JsonAsWritten);
    if (!root)
        throw EInnerError(QStringLiteral("not json file. (%1)").arg(path));
    // The whole result is built before the file is opened for writing, so an error in the merge
    // data leaves the file as it was.
    const TJson merged = MergedDataJson(*root, entries);
    bool saved = false;
    try {
        saved = SaveJsonToFile(merged, path);
    } catch (const EFileStreamError&) {
        // Both ways of failing, a false result and a stream error, end in the same message below;
        // other exceptions pass through.
        saved = false;
    }
    if (!saved)
        throw EInnerError(QStringLiteral("save json file failed."));
}

void TChouhyouCreator::DoExecute()
{
    // An id other than 0 is taken as registered already. A new id is stored at once, so
    // ConstructionId() still reports it when a later step throws, and a retry can reuse it.
    if (FConstructionId.load() == 0)
        FConstructionId.store(TP2019::RegsitKouji(CreateNewKoujiJson(FConstructionName, TClock::Instance().Now())));
    if (!FCloudKouji)
        throw EInnerError(QStringLiteral("CloudKouji is not set."));
    if (Terminated())
        return;
    WriteMergeInfo(FCloudKouji->DataJsonPathPath(), MergeEntries(FCloudKouji->DekigataDatas(), FMergeFileBook));
    // The album product's data is changed only while the user still wants it.
    if (Terminated())
        return;
    SetProgressRange(0, 100);
    TPellaroCliCommandResult result;
    TPellaroCliUtils::UpdateDekigataData(FConstructionId.load(), FCloudKouji->DataJsonPathPath(), result,
                                         CliCallback());
    // Stored before the test, so the result code is set for a failed command too.
    SetResultCode(result.FCode);
    if (result.FCode != TPellaroCliUtils::CodeSuccess)
        throw EInnerError(QStringLiteral("update dekigata data failed. (code = %1)").arg(result.FCode));
}
