/*
 * Answers the album product's data commands from a folder of JSON files: constructions.json holds
 * the constructions and the next free ids, and tree_<id>.json the bookracks, albums and photos of
 * one construction. TAlbumStore::Run passes the command to a TStoreRun, which loads
 * constructions.json, picks the method for the word and prints JSON lines on stdout. Commands that
 * change something work in memory and save after all checks, so a request refused for its contents
 * leaves the files as they were. A refusal is thrown as TRefusal and printed by TAlbumStore::Run.
 */
#include "AlbumStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <cstdio>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

using json = nlohmann::ordered_json;

namespace {

// A request the album product refuses; answered with its error object.
struct TRefusal {
    // Becomes the "error" text of the printed answer.
    std::string What;
};

// Being noreturn, it lets Construction() end in a refusal without returning a reference, and code
// after a check can rely on the check having passed.
[[noreturn]] void Refuse(const std::string& what) { throw TRefusal{what}; }
// An exchange file the album product cannot read.
[[noreturn]] void Invalid(const std::string& what) { Refuse("invalid exchange file: " + what); }

// Gives UTF-8, which is what the JSON library expects in its strings.
std::string S(const QString& text) { return text.toStdString(); }

// Flushes after each line, since stdout into a pipe is otherwise buffered and a caller would see
// the progress lines only at the end.
void Print(const std::string& line)
{
    const std::string text = line + "\n";
    fwrite(text.data(), 1, text.size(), stdout);
    fflush(stdout);
}

// ---- strict reading of the exchange files ----

enum TKind { kString, kBool, kInteger, kObject, kArray };

// One permitted key of an exchange object. CheckObject refuses keys that have no rule, so an
// optional key needs one too, with Required false.
struct TKeyRule {
    const char* Key;
    TKind Kind;
    bool Required;
};

// Worded to follow "is not" in the message of CheckObject.
const char* KindName(TKind kind)
{
    switch (kind) {
    case kString: return "a string";
    case kBool: return "true or false";
    case kInteger: return "an integer";
    case kObject: return "an object";
    default: return "an array";
    }
}

// An integer must be written as one: 2020 passes for kInteger, 2020.0 is a floating point number
// and does not.
bool IsKind(const json& value, TKind kind)
{
    switch (kind) {
    case kString: return value.is_string();
    case kBool: return value.is_boolean();
    case kInteger: return value.is_number_integer();
    case kObject: return value.is_object();
    default: return value.is_array();
    }
}

// Every key known, of its kind, and every required key present.
void CheckObject(const json& value, const std::vector<TKeyRule>& rules, const std::string& where)
{
    // Must come first: the loops below look up keys, which needs an object.
    if (!value.is_object())
        Invalid(where + " is not an object");
    // Present keys are judged before missing ones. A photo state entry with "hash" in place of
    // "connectHash" is therefore refused for the unknown key "hash", not for the missing one.
    for (const auto& [key, member] : value.items()) {
        const TKeyRule* rule = nullptr;
        for (const TKeyRule& r : rules)
            if (key == r.Key)
                rule = &r;
        if (!rule)
            Invalid("unknown key \"" + key + "\" in " + where);
        if (!IsKind(member, rule->Kind))
            Invalid("\"" + key + "\" in " + where + " is not " + KindName(rule->Kind));
    }
    for (const TKeyRule& r : rules)
        if (r.Required && !value.contains(r.Key))
            Invalid("missing key \"" + std::string(r.Key) + "\" in " + where);
}

// Returns whatever JSON the file holds and leaves its shape to the caller. A missing command
// argument arrives here as an empty path and gets a message of its own.
json ReadExchangeFile(const QString& path)
{
    if (path.isEmpty())
        Invalid("no exchange file given");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        Invalid("cannot read " + S(path));
    const QByteArray bytes = file.readAll();
    // The last argument switches exceptions off: bad input, an empty file included, gives a
    // discarded value, which is then refused like other errors.
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    if (value.is_discarded())
        Invalid(S(QFileInfo(path).fileName()) + " is not JSON");
    return value;
}

// For the exchange files that are lists. An empty array is accepted and leads to an empty answer.
json ReadArrayFile(const QString& path)
{
    json value = ReadExchangeFile(path);
    if (!value.is_array())
        Invalid(S(QFileInfo(path).fileName()) + " is not an array");
    return value;
}

// ---- the store's files ----

json LoadStoreFile(const QString& path, const json& empty)
{
    // Unlike an exchange file, a store file that is missing or unreadable is no error: the
    // caller's empty value stands in for it, so a new folder works without preparation.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return empty;
    const QByteArray bytes = file.readAll();
    json value = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    return value.is_discarded() ? empty : value;
}

void SaveStoreFile(const QString& path, const json& value)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so after a
    // failed or short write the previous store file is still whole.
    QSaveFile file(path);
    const std::string text = value.dump(1);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
        !file.commit())
        Refuse("cannot write the store file " + S(path));
}

// Every item of the tree, depth first.
void Walk(json& items, const std::function<void(json&, json*)>& visit, json* parent = nullptr)
{
    // A list that is missing from the tree arrives here as null and simply has no items.
    if (!items.is_array())
        return;
    // The visitor gets an item before its children, and the child list is looked up only after the
    // visit, so the visitor may change the item's own keys. It must not add or remove items in the
    // list being walked, as that would upset this loop.
    for (json& item : items) {
        visit(item, parent);
        if (item.contains("bookrackItems"))
            Walk(item["bookrackItems"], visit, &item);
    }
}

// Returns the first item with that id, or null. The pointer leads into the tree and holds only
// until the list containing the item grows or shrinks.
json* FindItem(json& tree, const std::string& id)
{
    json* found = nullptr;
    Walk(tree["bookrackItems"], [&](json& item, json*) {
        if (!found && item.value("bookrackItemId", std::string()) == id)
            found = &item;
    });
    return found;
}

// The progress lines of a file command: about twenty steps and the last.
void PrintProgress(size_t total)
{
    // The + 1 keeps the step above zero for small totals. With 45 the step is 45 / 20 + 1 = 3,
    // giving 15 lines from 0 to 42 and then the closing 45. With 0 only the closing line is
    // printed.
    const size_t step = total / 20 + 1;
    for (size_t done = 0; done < total; done += step)
        Print(json{{"total", total}, {"done", done}}.dump());
    Print(json{{"total", total}, {"done", total}}.dump());
}

// Carries out one command: it is built, run once and dropped. The constructions are held in
// FConstructions for that time, while a tree is loaded by the method that needs it.
class TStoreRun {
public:
    TStoreRun(const QString& folder, const QString& word, const QString& target, const QStringList& args)
        : FFolder(folder), FWord(word), FTarget(target), FArgs(args)
    {
    }

    void Run()
    {
        // Loaded before the choice of command because the methods below all read it. Without the
        // file, numbering starts at 1 for constructions and for items.
        FConstructions = LoadStoreFile(Path("constructions.json"),
                                       json{{"nextConstructionId", 1}, {"nextItemId", 1}, {"constructions", json::array()}});
        // The words here are those of TAlbumStore::Handles; one that is missing from this chain
        // would print nothing at all.
        if (FWord == "get-constructions")
            Print(json{{"constructions", FConstructions["constructions"]}}.dump());
        else if (FWord == "get-construction-information")
            Print(Construction().dump());
        else if (FWord == "get-bookrack-tree")
            GetBookrackTree();
        else if (FWord == "register-construction")
            RegisterConstruction();
        else if (FWord == "register-bookrack-items")
            RegisterBookrackItems();
        else if (FWord == "register-album-photos-set")
            RegisterAlbumPhotosSet();
        else if (FWord == "get-register-state")
            GetRegisterState();
        else if (FWord == "delete-empty-bookrack")
            DeleteEmptyBookrack();
    }

private:
    QString Path(const QString& name) const { return FFolder + QLatin1Char('/') + name; }
    QString TreePath(int id) const { return Path(QStringLiteral("tree_%1.json").arg(id)); }
    // The exchange file of a file command: the argument after the construction id.
    QString FileArgument() const
    {
        // The expected order is "--target", the construction id, the file. If the file is left
        // out, value() gives an empty string, which ReadExchangeFile refuses.
        const qsizetype target = FArgs.indexOf(QStringLiteral("--target"));
        return target >= 0 ? FArgs.value(target + 2) : QString();
    }

    // Finds the construction named by the target. The reference leads into FConstructions, so it
    // must not be kept while constructions are added.
    json& Construction()
    {
        // Text that is no number converts to 0, the same value that stands for a missing
        // "constructionId", so the conversion must have succeeded before ids are compared.
        bool ok = false;
        const int id = FTarget.toInt(&ok);
        for (json& c : FConstructions["constructions"])
            if (ok && c.value("constructionId", 0) == id)
                return c;
        Refuse("construction not found");
    }

    // A construction without a usable tree file gets an empty tree. Its name comes from the
    // construction of the current target, so that target has to be a construction id whenever this
    // fallback is used.
    json LoadTree(int id)
    {
        json tree = LoadStoreFile(TreePath(id), json());
        if (!tree.is_object())
            tree = json{{"constructionId", id},
                        {"constructionName", Construction()["constructionName"]},
                        {"bookrackItems", json::array()}};
        return tree;
    }

    // Goes through the stored construction rather than the target text, so an unknown target is
    // refused here, before a tree or an exchange file is read.
    int ConstructionId() { return Construction()["constructionId"].get<int>(); }

    // With nextItemId at 7 this returns "bi-7" and leaves 8. The counter moves only in memory:
    // callers must save constructions.json afterwards, or the next run would give the same ids
    // again.
    std::string NextItemId()
    {
        const int next = FConstructions["nextItemId"].get<int>();
        FConstructions["nextItemId"] = next + 1;
        return "bi-" + std::to_string(next);
    }

    // Collects the hashes of the whole construction, not of one album, so a photo counts as
    // registered whichever album holds it.
    std::set<std::string> RegisteredHashes(json& tree)
    {
        std::set<std::string> hashes;
        Walk(tree["bookrackItems"], [&](json& item, json*) {
            if (item.contains("photos"))
                for (const json& photo : item["photos"])
                    hashes.insert(photo.value("connectHash", std::string()));
        });
        return hashes;
    }

    void GetBookrackTree()
    {
        // The tree is altered only for the answer and never saved: each album shows the number of
        // its photos in place of the photos themselves.
        json tree = LoadTree(ConstructionId());
        Walk(tree["bookrackItems"], [](json& item, json*) {
            if (item.contains("photos")) {
                // The stored count stays 0 from the album's creation, so the real one is taken
                // from the list, which must happen before the list is erased.
                item["albumInformation"]["photoTotalCount"] = item["photos"].size();
                item.erase("photos");
            }
        });
        Print(tree.dump());
    }

    void RegisterConstruction()
    {
        // For this command the exchange file itself follows "--target", as there is no
        // construction id yet, so the target given to the constructor is replaced.
        FTarget = FArgs.value(FArgs.indexOf(QStringLiteral("--target")) + 1);
        const json request = ReadExchangeFile(FTarget);
        CheckObject(request,
                    {{"knack", kString, true},
                     {"year", kInteger, true},
                     {"constructionNumber", kString, true},
                     {"constructionName", kString, true},
                     {"startDate", kString, true},
                     {"endDate", kString, true},
                     {"contractee", kObject, true},
                     {"contractor", kObject, true}},
                    "the construction");
        // The outer check has only shown that both parties are objects; their own keys are checked
        // separately so that a message can name the object at fault.
        CheckObject(request["contractee"],
                    {{"contracteeCode", kString, true},
                     {"contracteeName", kString, true},
                     {"largeCategory", kString, true},
                     {"middleCategory", kString, true},
                     {"smallCategory", kString, true}},
                    "\"contractee\"");
        CheckObject(request["contractor"], {{"contractorCode", kString, true}, {"contractorName", kString, true}},
                    "\"contractor\"");
        const std::string knack = request["knack"].get<std::string>();
        if (knack != "CIVIL" && knack != "BUILDING")
            Invalid("unknown knack \"" + knack + "\"");
        // Tests the written form with its leading zeros: 2024/04/01 passes, 2024/4/1 and
        // 2024-04-01 are refused.
        static const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2}$"));
        for (const char* key : {"startDate", "endDate"})
            if (!date.match(QString::fromStdString(request[key].get<std::string>())).hasMatch())
                Invalid(std::string("\"") + key + "\" is no date yyyy/mm/dd");
        if (request["constructionName"].get<std::string>().empty())
            Invalid("empty \"constructionName\"");

        // Taken only after all checks of the request, so a refused one uses up no number.
        const int id = FConstructions["nextConstructionId"].get<int>();
        FConstructions["nextConstructionId"] = id + 1;
        const bool civil = knack == "CIVIL";
        json construction = {
            {"constructionId", id},
            {"year", request["year"]},
            {"constructionNumber", request["constructionNumber"]},
            {"constructionName", request["constructionName"]},
            {"startDate", request["startDate"]},
            {"endDate", request["endDate"]},
            {"lastShownBookrackId", ""},
            {"contractee",
             {{"contracteeCode", request["contractee"]["contracteeCode"]},
              {"contracteeName", request["contractee"]["contracteeName"]}}},
            {"contractor",
             {{"contractorCode", request["contractor"]["contractorCode"]},
              {"contractorName", request["contractor"]["contractorName"]}}},
            {"knack", {{"knackId", civil ? 9 : 76}, {"knackName", civil ? "一般土木工事" : "一般建築工事"}}},
            {"dataFolder", ""},
            {"photoClassificationPosition", "upper"}};
        // The stored record is built key by key above, so the category keys of the contractee are
        // required in the request but not kept.
        FConstructions["constructions"].push_back(construction);
        // A new construction holds one empty bookrack.
        const json tree = {{"constructionId", id},
                           {"constructionName", request["constructionName"]},
                           {"bookrackItems",
                            json::array({{{"bookrackItemId", NextItemId()},
                                          {"bookrackItemName", "新しい本棚"},
                                          {"bookrackItemType", "BOOKRACK"},
                                          {"bookrackKind", "NORMAL"},
                                          {"bookrackItems", json::array()}}})}};
        // The tree has to be built before constructions.json is saved, because NextItemId() moves
        // a counter in that file. It is also written first, so a listed construction already has
        // its tree.
        SaveStoreFile(TreePath(id), tree);
        SaveStoreFile(Path("constructions.json"), FConstructions);
        Print(json{{"constructionId", id}, {"error", 0}}.dump());
    }

    void RegisterBookrackItems()
    {
        // Nothing is saved until the loop is through: if the fifth item is refused, the four
        // before it and the ids they took vanish with the copies in memory.
        const int id = ConstructionId();
        json tree = LoadTree(id);
        const json request = ReadArrayFile(FileArgument());
        static const std::set<std::string> types = {"BOOKRACK", "COMPARTMENT", "BOX", "ALBUM"};
        // Maps the caller's own ids to the ones given here. It fills as the loop goes on, so an
        // item can name a parent by "parentConnectId" only if that parent stands earlier in the
        // file.
        std::map<std::string, std::string> idOfConnectId;
        json answer = json::array();
        size_t index = 0;
        // Printed before the items are checked, so a refusal can still follow the closing progress
        // line.
        PrintProgress(request.size());
        for (const json& item : request) {
            const std::string where = "bookrack item " + std::to_string(index++);
            CheckObject(item,
                        {{"connectId", kString, true},
                         {"bookrackItemType", kString, true},
                         {"bookrackItemName", kString, true},
                         {"parentBookrackItemId", kString, false},
                         {"parentConnectId", kString, false},
                         {"dataType", kString, false},
                         {"albumInformation", kObject, false}},
                        where);
            const std::string type = item["bookrackItemType"].get<std::string>();
            if (!types.count(type))
                Invalid("unknown \"bookrackItemType\" \"" + type + "\" in " + where);
            if (item["bookrackItemName"].get<std::string>().empty())
                Invalid("empty \"bookrackItemName\" in " + where);
            const std::string connectId = item["connectId"].get<std::string>();
            if (idOfConnectId.count(connectId))
                Invalid("connect id " + connectId + " given twice");
            const bool album = type == "ALBUM";
            // True in both wrong cases: an album that lacks the information and another type that
            // has it.
            if (album != item.contains("albumInformation"))
                Invalid(album ? "album without \"albumInformation\" in " + where
                             : "\"albumInformation\" on a " + type + " in " + where);
            // "dataType" may be left out; if given, it is allowed on an album only, with
            // "dekigata" as its single value.
            if (item.contains("dataType") && (!album || item["dataType"] != "dekigata"))
                Invalid("wrong \"dataType\" in " + where);
            json newItem = {{"bookrackItemId", NextItemId()}, {"bookrackItemName", item["bookrackItemName"]},
                            {"bookrackItemType", type}};
            if (album) {
                const json& info = item["albumInformation"];
                CheckObject(info, {{"textDisplayType", kString, true}, {"organizeInfo", kObject, true}},
                            "\"albumInformation\" of " + where);
                if (info["textDisplayType"] != "T" && info["textDisplayType"] != "X")
                    Invalid("wrong \"textDisplayType\" in " + where);
                CheckObject(info["organizeInfo"],
                            {{"largeClassification", kString, true},
                             {"photoClassification", kString, true},
                             {"constructionType", kString, true},
                             {"middleClassification", kString, true},
                             {"smallClassification", kString, true}},
                            "\"organizeInfo\" of " + where);
                newItem["albumInformation"] = {
                    {"frameTotalCount", 0}, {"photoTotalCount", 0}, {"organizeInfo", info["organizeInfo"]}};
                // An album gets a list of photos, any other type a list of child items. The other
                // methods rely on this: Walk descends by "bookrackItems", and hashes and counts
                // are read from "photos".
                newItem["photos"] = json::array();
            } else {
                newItem["bookrackItems"] = json::array();
            }
            if (item.contains("parentBookrackItemId") && item.contains("parentConnectId"))
                Invalid("two parents in " + where);
            // Stays empty if no parent is named, and also if "parentBookrackItemId" is an empty
            // string; both mean the top level.
            std::string parentId;
            if (item.contains("parentBookrackItemId"))
                parentId = item["parentBookrackItemId"].get<std::string>();
            else if (item.contains("parentConnectId")) {
                const auto it = idOfConnectId.find(item["parentConnectId"].get<std::string>());
                if (it == idOfConnectId.end())
                    Invalid("unknown \"parentConnectId\" in " + where);
                parentId = it->second;
            }
            if (parentId.empty()) {
                // The top level takes bookracks only; a compartment, box or album needs a parent.
                if (type != "BOOKRACK")
                    Invalid(type + " at the top in " + where);
                tree["bookrackItems"].push_back(newItem);
            } else {
                // Looked up afresh for each item, since adding to the tree can move items and make
                // an earlier pointer invalid. Items added by this same request are found too.
                json* parent = FindItem(tree, parentId);
                if (!parent)
                    Invalid("unknown parent " + parentId + " in " + where);
                if ((*parent)["bookrackItemType"] == "ALBUM")
                    Invalid("an item inside an album in " + where);
                (*parent)["bookrackItems"].push_back(newItem);
            }
            // Entered only now, after the parent was looked up, so an item cannot name itself as
            // its parent.
            idOfConnectId[connectId] = newItem["bookrackItemId"].get<std::string>();
            answer.push_back({{"connectId", connectId}, {"bookrackItemId", newItem["bookrackItemId"]}});
        }
        SaveStoreFile(TreePath(id), tree);
        SaveStoreFile(Path("constructions.json"), FConstructions);
        Print(answer.dump());
    }

    void RegisterAlbumPhotosSet()
    {
        const int id = ConstructionId();
        json tree = LoadTree(id);
        const json request = ReadArrayFile(FileArgument());
        // The albums by id, as pointers into the tree. They stay valid through this method because
        // only the photo lists inside the albums grow, not the lists that hold the albums.
        std::map<std::string, json*> albums;
        Walk(tree["bookrackItems"], [&](json& item, json*) {
            if (item.value("bookrackItemType", std::string()) == "ALBUM")
                albums[item.value("bookrackItemId", std::string())] = &item;
        });
        // Every file is read and checked before anything is registered.
        std::vector<std::pair<json*, json>> sets;
        size_t total = 0;
        size_t index = 0;
        for (const json& entry : request) {
            const std::string where = "photo set " + std::to_string(index++);
            CheckObject(entry, {{"target", kString, true}, {"jsonfile", kString, true}}, where);
            const auto album = albums.find(entry["target"].get<std::string>());
            // An unknown album refuses the whole request, while a photo that cannot be registered
            // only lands in the failure list further down.
            if (album == albums.end())
                Refuse("no album " + entry["target"].get<std::string>() + " for " + where);
            const QString file = QString::fromStdString(entry["jsonfile"].get<std::string>());
            json photos = ReadArrayFile(file);
            const std::string name = S(QFileInfo(file).fileName());
            size_t n = 0;
            for (const json& photo : photos) {
                const std::string photoWhere = "photo " + std::to_string(n++) + " of " + name;
                CheckObject(photo,
                            {{"file", kString, true},
                             {"title", kString, true},
                             {"isRepresentative", kBool, true},
                             {"isFrequenceOfSubmission", kBool, true},
                             {"sentence", kObject, true},
                             {"connectHash", kString, true},
                             {"largeClassification", kString, false},
                             {"shootingSpot", kString, false},
                             {"photoClassification", kString, false},
                             {"constructionType", kString, false},
                             {"middleClassification", kString, false},
                             {"smallClassification", kString, false}},
                            photoWhere);
                CheckObject(photo["sentence"], {{"comment", kString, true}, {"dekigataComment", kString, false}},
                            "\"sentence\" of " + photoWhere);
            }
            total += photos.size();
            // The photos are moved, so they must be counted first. Two entries may name the same
            // album; both sets then go into it one after the other.
            sets.emplace_back(album->second, std::move(photos));
        }
        // Starts with what the construction already holds and grows with each photo accepted
        // below, so a photo given twice in one request is registered once and the second is
        // reported with error 1.
        std::set<std::string> hashes = RegisteredHashes(tree);
        json success = json::array();
        json failure = json::array();
        PrintProgress(total);
        for (auto& [album, photos] : sets) {
            for (json& photo : photos) {
                const std::string file = photo["file"].get<std::string>();
                const std::string hash = photo["connectHash"].get<std::string>();
                // A known hash is tested before the file, so a registered photo whose file has
                // gone is reported with error 1, not 3.
                if (hashes.count(hash)) {
                    failure.push_back({{"file", file}, {"error", 1}, {"errorMessage", "Photo is already registered."}});
                } else if (!QFileInfo::exists(QString::fromStdString(file))) {
                    // The hash is not remembered here, so a later entry with the same hash and an
                    // existing file can still be registered.
                    failure.push_back({{"file", file}, {"error", 3}, {"errorMessage", "File not found."}});
                } else {
                    hashes.insert(hash);
                    (*album)["photos"].push_back(photo);
                    success.push_back({{"file", file}});
                }
            }
        }
        // Only the tree is saved: photos get no item ids, so the counters in constructions.json
        // have not moved.
        SaveStoreFile(TreePath(id), tree);
        Print(json{{"success", success}, {"failure", failure}}.dump());
    }

    void GetRegisterState()
    {
        json tree = LoadTree(ConstructionId());
        const json request = ReadArrayFile(FileArgument());
        // The hash alone decides. "file" is copied into the answer for the caller and is not
        // looked for on disk.
        const std::set<std::string> hashes = RegisteredHashes(tree);
        json answer = json::array();
        size_t index = 0;
        for (const json& entry : request) {
            CheckObject(entry, {{"file", kString, true}, {"connectHash", kString, true}},
                        "photo " + std::to_string(index++));
            answer.push_back({{"file", entry["file"]}, {"registered", hashes.count(entry["connectHash"].get<std::string>()) > 0}});
        }
        // Comes after the loop, so unlike in RegisterBookrackItems a refused request prints no
        // progress lines.
        PrintProgress(request.size());
        Print(answer.dump());
    }

    void DeleteEmptyBookrack()
    {
        // The target is an item id such as "bi-1" here, and the command names no construction, so
        // each one's tree is searched.
        const std::string id = S(FTarget);
        for (const json& c : FConstructions["constructions"]) {
            const int koujiId = c.value("constructionId", 0);
            json tree = LoadTree(koujiId);
            json& top = tree["bookrackItems"];
            // Only the top level is searched, so a bookrack standing inside another item is not
            // found and gives error 1.
            for (auto it = top.begin(); it != top.end(); ++it) {
                if (it->value("bookrackItemId", std::string()) != id)
                    continue;
                // Found, but not an empty bookrack: this is answered with error 1 as an ordinary
                // result, not as a refusal, and the search stops since the item has been
                // identified.
                if (it->value("bookrackItemType", std::string()) != "BOOKRACK" ||
                    !it->value("bookrackItems", json::array()).empty()) {
                    Print(json{{"error", 1}}.dump());
                    return;
                }
                // Erasing invalidates the iterator, so the method must save and leave at once
                // instead of going on with the loop.
                top.erase(it);
                SaveStoreFile(TreePath(koujiId), tree);
                Print(json{{"error", 0}}.dump());
                return;
            }
        }
        Print(json{{"error", 1}}.dump());
    }

    QString FFolder;
    QString FWord;
    QString FTarget;
    QStringList FArgs;
    json FConstructions;
};

}  // namespace

TAlbumStore::TAlbumStore(const QString& folder) : FFolder(folder) {}

// Tells the caller which words belong to the store. A new command has to be added both here and in
// the chain of TStoreRun::Run.
bool TAlbumStore::Handles(const QString& word)
{
    static const QStringList words = {
        QStringLiteral("get-constructions"),       QStringLiteral("get-construction-information"),
        QStringLiteral("get-bookrack-tree"),       QStringLiteral("register-construction"),
        QStringLiteral("register-bookrack-items"), QStringLiteral("register-album-photos-set"),
        QStringLiteral("get-register-state"),      QStringLiteral("delete-empty-bookrack")};
    return words.contains(word);
}

// Returns 0 after a refusal as well: the caller learns of it from the "error" key in the printed
// answer, not from the result.
int TAlbumStore::Run(const QString& word, const QString& target, const QStringList& args)
{
    try {
        TStoreRun(FFolder, word, target, args).Run();
    } catch (const TRefusal& refusal) {
        QString shownTarget = target;
        // The file path that TStoreRun takes as its target is gone with that object, so it is
        // worked out again to name the file in the answer.
        if (word == QLatin1String("register-construction"))
            shownTarget = args.value(args.indexOf(QStringLiteral("--target")) + 1);
        Print(json{{"command", S(word)}, {"target", S(shownTarget)}, {"error", refusal.What}}.dump());
    }
    return 0;
}
