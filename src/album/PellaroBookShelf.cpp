/*
 * Turns the JSON replies of the album product into bookshelf objects and answers questions about
 * standard numbers from one fixed table. A number leads to a table row, the row to a type and the
 * type to a group; a bookshelf stores the number and derives the others on each call. The listings
 * share one path: a Match function builds a filter, ListupBookShelf fetches the reply, and
 * ParseBookShelfList builds the bookshelves and keeps those the filter accepts. Nothing changeable
 * is kept between calls.
 */
#include "album/PellaroBookShelf.h"

#include "album/P2019.h"
#include "album/P2019Kouji.h"
#include "shell/Json.h"

#include <algorithm>

namespace {

// Binary search, so it relies on the ascending order of the table. For 5, lower_bound stops at row
// 9, whose number differs, and the result is nullptr. A returned pointer refers into the static
// table and stays valid.
const TPellaroKijunRow* FindKijunRow(int number)
{
    const std::vector<TPellaroKijunRow>& table = PellaroKijunTable();
    const auto it = std::lower_bound(table.begin(), table.end(), number,
                                     [](const TPellaroKijunRow& row, int n) { return row.Number < n; });
    return it != table.end() && it->Number == number ? &*it : nullptr;
}

QString MemberString(const TJson& object, const char* name)
{
    return GetJsonString(object, QLatin1String(name));
}

int MemberInteger(const TJson& object, const char* name)
{
    return GetJsonInteger(object, QLatin1String(name));
}

// The member when it is an object, else an empty object.
const TJson& MemberObject(const TJson& object, const char* name)
{
    // Static because the function returns a reference, which must outlive the call. A found member
    // is returned as a reference into object, so the caller has to keep object alive while using
    // it.
    static const TJson empty = TJson::object();
    const TJson* member = FindJsonMember(object, QLatin1String(name));
    return member && member->is_object() ? *member : empty;
}

bool SameLocaleText(const QString& a, const QString& b)
{
    return QString::localeAwareCompare(a, b) == 0;
}

}  // namespace

TPellaroKijunGroups KijunKindToGroups(TPellaroKijunKind kind)
{
    switch (kind) {
    case pkkNormal:
        return {pkgNormal};
    case pkkCals:
        return {pkgKokudo, pkgNourin, pkgKousoku};
    default:
        return {pkgUnknown};
    }
}

const std::vector<TPellaroKijunRow>& PellaroKijunTable()
{
    // Keep Number strictly ascending when adding a row, or FindKijunRow misses entries. Several
    // numbers may share a type: 4, 28, 31 and 691 are all pktKokudoEizen.
    static const std::vector<TPellaroKijunRow> table = {
        {4, "国交省 営繕 H14.11", pktKokudoEizen},
        {9, "一般土木工事", pktNormalDoboku},
        {15, "農水省 設計 機械 H19.4", pktNourinKikaiS},
        {16, "国交省 設計 一般土木 H20.5", pktKokudoDobokuS},
        {17, "国交省 設計 電気 H22.9", pktKokudoDenkiS},
        {18, "国交省 設計 機械 H24.12", pktKokudoKikaiS},
        {25, "国交省 工事 一般土木 H20.5", pktKokudoDobokuK},
        {26, "国交省 工事 一般土木 H22.9", pktKokudoDobokuK},
        {27, "国交省 工事 電気 H22.9", pktKokudoDenkiK},
        {28, "国交省 営繕 H24", pktKokudoEizen},
        {29, "国交省 工事 機械 H24.12", pktKokudoKikaiK},
        {31, "国交省 営繕 H28", pktKokudoEizen},
        {62, "農水省 工事 機械 H19.4", pktNourinKikaiK},
        {70, "農水省 設計 土木 H17.4", pktNourinDobokuS},
        {71, "農水省 設計 電気 H17.4", pktNourinDenkiS},
        {73, "農水省 工事 土木 H17.4", pktNourinDobokuK},
        {74, "農水省 工事 電気 H17.4", pktNourinDenkiK},
        {76, "一般建築工事", pktNormalKenchiku},
        {80, "農水省 設計 土木 H23.3", pktNourinDobokuS},
        {81, "農水省 工事 土木 H23.3", pktNourinDobokuK},
        {82, "農水省 設計 電気 H25.3", pktNourinDenkiS},
        {83, "農水省 設計 機械 H26.3", pktNourinKikaiS},
        {90, "NEXCO H24.7", pktKousokuNexco},
        {301, "首都高 設計 土木 H23.3", pktKousokuDobokuS},
        {302, "首都高 設計 電気 H23.3", pktKousokuDenkiS},
        {303, "首都高 設計 機械 H23.3", pktKousokuKikaiS},
        {304, "首都高 工事 土木 H23.3", pktKousokuDobokuK},
        {305, "首都高 工事 電気 H23.3", pktKousokuDenkiK},
        {306, "首都高 工事 機械 H23.3", pktKousokuKikaiK},
        {511, "国交省 設計 一般土木 H28.3", pktKokudoDobokuS},
        {521, "国交省 設計 電気 H28.3", pktKokudoDenkiS},
        {531, "国交省 設計 機械 H28.3", pktKokudoKikaiS},
        {561, "国交省 工事 一般土木 H28.3", pktKokudoDobokuK},
        {571, "国交省 工事 電気 H28.3", pktKokudoDenkiK},
        {581, "国交省 工事 機械 H28.3", pktKokudoKikaiK},
        {611, "国交省 設計 一般土木 H31.3", pktKokudoDobokuS},
        {621, "国交省 設計 電気 H31.3", pktKokudoDenkiS},
        {631, "国交省 設計 機械 H31.3", pktKokudoKikaiS},
        {640, "農水省 設計 H31.3", pktNourinDobokuS},
        {641, "農水省 工事 H31.3", pktNourinDobokuK},
        {642, "農水省 設計 電気 H31.3", pktNourinDenkiS},
        {643, "農水省 設計 機械 H31.3", pktNourinKikaiS},
        {644, "農水省 工事 電気 H31.3", pktNourinDenkiK},
        {645, "農水省 工事 機械 H31.3", pktNourinKikaiK},
        {661, "国交省 工事 一般土木 H31.3", pktKokudoDobokuK},
        {671, "国交省 工事 電気 H31.3", pktKokudoDenkiK},
        {681, "国交省 工事 機械 H31.3", pktKokudoKikaiK},
        {691, "国交省 営繕 H31", pktKokudoEizen},
        {711, "国交省 設計 一般土木 R2.3", pktKokudoDobokuS},
        {761, "国交省 工事 一般土木 R2.3", pktKokudoDobokuK},
        {801, "NEXCO H28.7", pktKousokuNexco},
        {802, "NEXCO H29.7", pktKousokuNexco},
        {861, "国交省 工事 R3.3", pktKokudoDobokuK},
    };
    return table;
}

// ---- standard numbers ----

QString TPellaroBookShelf::NumberToKijunName(int number)
{
    const TPellaroKijunRow* row = FindKijunRow(number);
    return row ? QString::fromUtf8(row->Name) : QString();
}

TPellaroKijunType TPellaroBookShelf::NumberToKijunType(int number)
{
    const TPellaroKijunRow* row = FindKijunRow(number);
    return row ? row->Type : pktUnknown;
}

// Tests ranges of the enum, so the order in which TPellaroKijunType declares its values matters: a
// new type has to stand between the first and the last of its group. Number 640 has
// pktNourinDobokuS, which lies between pktNourinDobokuK and pktNourinKikaiS, and so belongs to
// pkgNourin.
TPellaroKijunGroup TPellaroBookShelf::KijunTypeToKijunGroup(TPellaroKijunType type)
{
    if (type >= pktNormalDoboku && type <= pktNormalKenchiku)
        return pkgNormal;
    if (type >= pktKokudoDobokuK && type <= pktKokudoEizen)
        return pkgKokudo;
    if (type >= pktNourinDobokuK && type <= pktNourinKikaiS)
        return pkgNourin;
    if (type >= pktKousokuDobokuK && type <= pktKousokuNexco)
        return pkgKousoku;
    return pkgUnknown;
}

TPellaroKijunGroup TPellaroBookShelf::NumberToKijunGroup(int number)
{
    return KijunTypeToKijunGroup(NumberToKijunType(number));
}

// These are the groups KijunKindToGroups gives for pkkCals; the two lists have to change together.
// A 営繕 standard counts too, because pktKokudoEizen closes the pkgKokudo range: number 28 satisfies
// both IsCals and IsEizen.
bool TPellaroBookShelf::IsCals(int number)
{
    const TPellaroKijunGroup group = NumberToKijunGroup(number);
    return group == pkgKokudo || group == pkgNourin || group == pkgKousoku;
}

bool TPellaroBookShelf::IsEizen(int number)
{
    return NumberToKijunType(number) == pktKokudoEizen;
}

bool TPellaroBookShelf::IsOldEizen(int number)
{
    // Compares the number itself, since its type is shared with 28, 31 and 691 and cannot tell
    // them apart.
    return number == 4;
}

bool TPellaroBookShelf::IsNormalDoboku(int number)
{
    return NumberToKijunType(number) == pktNormalDoboku;
}

bool TPellaroBookShelf::IsNormalKentiku(int number)
{
    return NumberToKijunType(number) == pktNormalKenchiku;
}

// ---- one construction ----

TDateTime TPellaroBookShelf::ParseDateText(const QString& text)
{
    // The length test fixes the positions read below: 0 to 3 for the year, 5 and 6 for the month,
    // 8 and 9 for the day.
    if (text.size() != 10)
        return 0;
    int year = 0;
    int month = 0;
    int day = 0;
    if (!TryStrToInt(text.mid(0, 4), year) || !TryStrToInt(text.mid(5, 2), month) || !TryStrToInt(text.mid(8, 2), day))
        return 0;
    // A text such as 2021/02/30 has three good numbers but names no day, which EncodeDate reports
    // by raising. Turning that into 0 keeps one bad date from losing the whole bookshelf, or the
    // whole listing it is part of.
    try {
        return EncodeDate(year, month, day);
    } catch (const EConvertError&) {
        return 0;
    }
}

TPellaroBookShelf::TPellaroBookShelf(const TJson& object)
{
    FKoujiID = MemberInteger(object, "constructionId");
    FNendo = MemberInteger(object, "year");
    FKoujiNumber = MemberString(object, "constructionNumber");
    FBookShelfName = MemberString(object, "constructionName");
    FStartDT = ParseDateText(MemberString(object, "startDate"));
    FFinishDT = ParseDateText(MemberString(object, "endDate"));
    FLastShowBookrackId = MemberString(object, "lastShownBookrackId");
    // Nested objects are read through MemberObject, so a construction without a contractee goes
    // through the same reads and ends with empty texts.
    const TJson& contractee = MemberObject(object, "contractee");
    FHachushaCode = MemberString(contractee, "contracteeCode");
    FHachusha = MemberString(contractee, "contracteeName");
    const TJson& contractor = MemberObject(object, "contractor");
    FJuchuushaCode = MemberString(contractor, "contractorCode");
    FJuchuusha = MemberString(contractor, "contractorName");
    const TJson& knack = MemberObject(object, "knack");
    // KijunName, KijunType and KijunGroup all derive from this number. Without a knack object it
    // is 0, which has no table row, so the group is pkgUnknown.
    FKijunNo = MemberInteger(knack, "knackId");
    FKijunName = MemberString(knack, "knackName");
    FDataFolderPath = MemberString(object, "dataFolder");
    FPhotoClassificationLower = SameText(MemberString(object, "photoClassificationPosition"), QStringLiteral("lower"));
}

std::unique_ptr<TPellaroBookShelf> TPellaroBookShelf::ParseBookShelf(const QString& reply)
{
    const std::optional<TJson> json = ParseJsonObject(Trim(reply));
    return json ? std::make_unique<TPellaroBookShelf>(*json) : nullptr;
}

std::unique_ptr<TPellaroBookShelf> TPellaroBookShelf::CreateBookShelf(int koujiId)
{
    return ParseBookShelf(TP2019::GetKoujiInfo(koujiId));
}

QString TPellaroBookShelf::GetLastShowBookrackId(int koujiId)
{
    if (koujiId <= 0)
        return QString();
    const std::unique_ptr<TPellaroBookShelf> bookShelf = CreateBookShelf(koujiId);
    return bookShelf ? bookShelf->LastShowBookrackId() : QString();
}

QString TPellaroBookShelf::CheckAndGetLastShowBookrackName(int koujiId, const QString& bookrackName)
{
    if (koujiId <= 0)
        return QString();
    // The tree is read first, as a bookrackName found in it settles the answer without asking for
    // the construction's details.
    const std::unique_ptr<TP2019Kouji> tree = TP2019::GetBookShelfTreeEx(koujiId);
    if (!tree)
        return QString();
    if (!bookrackName.isEmpty() && tree->Find(bookrackName, pftBookRack, false, nullptr))
        return bookrackName;
    // A second query, separate from the tree. Its id may match no node, in which case the loop
    // below finds nothing and the result is empty.
    const QString lastId = GetLastShowBookrackId(koujiId);
    if (lastId.isEmpty())
        return QString();
    TP2019FolderArray nodes;
    tree->GetChilds(nodes);
    for (const TP2019Folder* node : nodes) {
        // Ids are compared without regard to letter case. A system bookrack with this id is passed
        // over, not offered.
        if (SameText(node->Id(), lastId) && !node->IsSystem())
            return node->Name();
    }
    return QString();
}

// ---- listings ----

void TPellaroBookShelf::ParseBookShelfList(const QString& reply, const TMatchFunc& match, TPellaroBookShelfList& list)
{
    // Cleared before anything can fail, so that neither an early return nor the exception below
    // leaves entries of an earlier listing.
    list.clear();
    const std::optional<TJson> json = ParseJson(Trim(reply));
    if (!json)
        return;
    // ParseJson is used instead of ParseJsonObject to keep two cases apart: "[]" is JSON of the
    // wrong kind and raises, while "{}" merely lacks the array and gives an empty list.
    if (!json->is_object())
        throw EPellaroBookShelfError(QStringLiteral("get-constructions answered no object"));
    const TJson* constructions = FindJsonMember(*json, QStringLiteral("constructions"));
    if (!constructions || !constructions->is_array())
        return;
    for (const TJson& element : *constructions) {
        if (!element.is_object())
            continue;
        // The filter judges a finished bookshelf, so each is built first and a rejected one is
        // freed at the end of the pass. An empty match accepts every bookshelf.
        auto bookShelf = std::make_unique<TPellaroBookShelf>(element);
        if (!match || match(*bookShelf))
            list.push_back(std::move(bookShelf));
    }
}

void TPellaroBookShelf::ListupBookShelf(const TMatchFunc& match, TPellaroBookShelfList& list)
{
    list.clear();
    // Tested here so that a missing album product means an empty list; CreateBookShelf has no such
    // test and lets the error through.
    if (!IsPellaroInstalled())
        return;
    ParseBookShelfList(TP2019::ListupKouji(), match, list);
}

TPellaroBookShelf::TMatchFunc TPellaroBookShelf::MatchGroups(const TPellaroKijunGroups& groups)
{
    // The set is captured by value, since the filter may run after the argument is gone. A number
    // outside the table passes only when the set contains pkgUnknown.
    return [groups](const TPellaroBookShelf& b) { return groups.count(b.KijunGroup()) > 0; };
}

TPellaroBookShelf::TMatchFunc TPellaroBookShelf::MatchName(const QString& koujiName)
{
    const QString name = Trim(koujiName);
    return [name](const TPellaroBookShelf& b) { return SameLocaleText(Trim(b.BookShelfName()), name); };
}

TPellaroBookShelf::TMatchFunc TPellaroBookShelf::MatchGroupAndName(TPellaroKijunGroup group, const QString& koujiName)
{
    const QString name = Trim(koujiName);
    return [group, name](const TPellaroBookShelf& b) {
        // Plain equality is stricter than the comparison in MatchName: a kana written as one
        // character and the same kana with a separate voicing mark may match there but not here.
        return b.KijunGroup() == group && Trim(b.BookShelfName()) == name;
    };
}

TPellaroBookShelf::TMatchFunc TPellaroBookShelf::MatchKijunAndName(int kijunNo, const QString& koujiName)
{
    return [kijunNo, koujiName](const TPellaroBookShelf& b) {
        // Spaces at either end of the names take part in this comparison.
        return b.KijunNo() == kijunNo && SameLocaleText(b.BookShelfName(), koujiName);
    };
}

TPellaroBookShelf::TMatchFunc TPellaroBookShelf::MatchKijunAndTrimedName(int kijunNo, const QString& koujiName)
{
    const QString name = Trim(koujiName);
    return [kijunNo, name](const TPellaroBookShelf& b) {
        // The number has to be the same, not just the type: 611 and 711 both have
        // pktKokudoDobokuS, yet a search for one does not find the other.
        return b.KijunNo() == kijunNo && Trim(b.BookShelfName()) == name;
    };
}

// Like the other By functions below, it goes through the complete reply again on each call and
// replaces the contents of list.
void TPellaroBookShelf::ListupBookShelfByGroups(const TPellaroKijunGroups& groups, TPellaroBookShelfList& list)
{
    ListupBookShelf(MatchGroups(groups), list);
}

void TPellaroBookShelf::ListupBookShelfByName(const QString& koujiName, TPellaroBookShelfList& list)
{
    ListupBookShelf(MatchName(koujiName), list);
}

void TPellaroBookShelf::ListupBookShelfByGroupAndName(TPellaroKijunGroup group, const QString& koujiName,
                                                      TPellaroBookShelfList& list)
{
    ListupBookShelf(MatchGroupAndName(group, koujiName), list);
}

void TPellaroBookShelf::ListupBookShelfByKijunAndName(int kijunNo, const QString& koujiName, TPellaroBookShelfList& list)
{
    ListupBookShelf(MatchKijunAndName(kijunNo, koujiName), list);
}

void TPellaroBookShelf::ListupBookShelfByKijunAndTrimedName(int kijunNo, const QString& koujiName,
                                                            TPellaroBookShelfList& list)
{
    ListupBookShelf(MatchKijunAndTrimedName(kijunNo, koujiName), list);
}
