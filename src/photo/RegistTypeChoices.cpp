/*
 * Turns a standard and a registration type into picture names, captions and level labels, mostly
 * by lookup in two parallel tables. RegistKoujiTypeOf picks the row from a reference number, and
 * the type's distance from art2Album picks the column. LevelKey is the common gate: it gives null
 * for a type out of range or a slot without a level, and the type's pictures and caption then come
 * out empty.
 */
#include "photo/RegistTypeChoices.h"

#include "album/PellaroBookShelf.h"

#include <array>

namespace {

// Per standard kind, the level names in the order album, box, divider, bookshelf.
const std::array<std::array<const char*, 4>, 3> kLevelKeys = {{
    {"KUBUN", "KOUSHU", "SHUBETU", "SAIBETU"},
    {"SHUMOKU", "SEKOU", "SHOUSAI", nullptr},
    {"DAIBUNRUI", "KUBUN", "KOUSHU", "SHUBETU"},
}};

// Matches kLevelKeys slot by slot, the null included, because RegistTypeCaption tests the key and
// then reads the caption unchecked.
const std::array<std::array<const char*, 4>, 3> kLevelCaptions = {{
    {"写真区分", "工種", "種別", "細別"},
    {"工事種目", "施行状況", "詳細", nullptr},
    {"大分類", "写真区分", "工種", "種別"},
}};

const char* LevelKey(TRegistKoujiType rkt, TAlbumRegistType2 type)
{
    if (type < art2Album || type > art2BookShelf)
        return nullptr;
    return kLevelKeys[size_t(rkt)][size_t(type - art2Album)];
}

// For example, rktKentiku with art2Box finds KUBUN, so RegistTypeImage gives "CALS_ALBUM_KUBUN".
QString Prefixed(TRegistKoujiType rkt, const char* cals, const char* eizen, TAlbumRegistType2 type)
{
    const char* key = LevelKey(rkt, type);
    if (!key)
        return {};
    return QString::fromLatin1(rkt == rktEizen ? eizen : cals) + QString::fromLatin1(key);
}

}  // namespace

TRegistKoujiType RegistKoujiTypeOf(int referenceNumber)
{
    if (TPellaroBookShelf::IsEizen(referenceNumber))
        return rktEizen;
    if (TPellaroBookShelf::IsNormalKentiku(referenceNumber))
        return rktKentiku;
    return rktNormal;
}

std::vector<TAlbumRegistType2> OfferedRegistTypes(TRegistKoujiType rkt)
{
    if (rkt == rktEizen)
        return {art2Album, art2Box, art2Divider};
    return {art2Album, art2Box, art2Divider, art2BookShelf};
}

QString RegistTypeImage(TRegistKoujiType rkt, TAlbumRegistType2 type)
{
    return Prefixed(rkt, "CALS_ALBUM_", "EIZEN_ALBUM_", type);
}

QString RegistTypeCaption(TRegistKoujiType rkt, TAlbumRegistType2 type)
{
    if (!LevelKey(rkt, type))
        return {};
    return QStringLiteral("【%1】ごとに\r\n台帳を作成")
        .arg(QString::fromUtf8(kLevelCaptions[size_t(rkt)][size_t(type - art2Album)]));
}

QString SameRegistTypeImage(TRegistKoujiType rkt, TAlbumRegistType2 type)
{
    return Prefixed(rkt, "CALS2_ALBUM_", "EIZEN2_ALBUM_", type);
}

QString ChangeRegistTypeImage(TRegistKoujiType rkt)
{
    switch (rkt) {
    case rktEizen:
        return QStringLiteral("EIZEN_CHANGE_ALBUM");
    case rktKentiku:
        return QStringLiteral("KENTIKU_CHANGE_ALBUM");
    case rktNormal:
        break;
    }
    return QStringLiteral("CALS_CHANGE_ALBUM");
}

QString LevelLabelImage(TRegistKoujiType rkt, int level)
{
    if (level < 1 || level > 4)
        return {};
    // The 営繕 labels name the first level by its work kind.
    static const std::array<const char*, 4> eizen = {"ART_E_KOUSHU", "ART_E_SEKOU", "ART_E_SHOUSAI", nullptr};
    // 営繕 has to return before the shared table is read: its row has no fourth name, so level 4
    // would come out as a bare "ART_" instead of empty.
    if (rkt == rktEizen)
        return eizen[size_t(level - 1)] ? QString::fromLatin1(eizen[size_t(level - 1)]) : QString();
    return QStringLiteral("ART_") + QString::fromLatin1(kLevelKeys[size_t(rkt)][size_t(level - 1)]);
}

bool CanIncAlbumRegistType(TAlbumRegistKind kind, TRegistKoujiType rkt, TAlbumRegistType2 type)
{
    // Here 営繕 stops at its last offered type: art2Box gives true and art2Divider false. Under
    // another kind, art2Divider still gives true.
    if (kind == arkOrganizeInfo && rkt == rktEizen)
        return type < art2Divider;
    return type < art2BookShelf;
}
