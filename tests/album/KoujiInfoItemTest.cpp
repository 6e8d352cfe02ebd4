/*
 * Checks the values a photo-info item derives from what was set on it: its connection hash, its
 * construction and album names, its source application type and its organize keys and texts.
 * Tables of cases drive most of the tests, and each row gets a fresh item, so no state passes
 * between rows. The construction name depends on more than its field: the application id, the
 * application name and the CALS flag decide how the text is cleaned when it is read.
 */
#include "album/KoujiInfoItem.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the returned item and wraps it in a unique_ptr. The field goes to the item as a
// raw pointer and is not deleted here.
TKoujiInfoItem* NewItem(TKokubanFieldType type, const QString& value)
{
    auto* item = new TKoujiInfoItem;
    item->AddField(new TKoujiInfoField(0, value, QStringLiteral("title"), QStringLiteral("name"), type));
    return item;
}

}  // namespace

TEST(KoujiInfoItemTest, ConnectHash)
{
    // The size gives eight hex digits and the bits of the date's double give sixteen. 1234567 is
    // 0x12D687, padded to 0012D687, and 45296.5 has the bit pattern 40E61E1000000000. The
    // 0x80000000 row would show a size that was sign-extended on its way to text.
    struct Case {
        qint64 Size;
        TDateTime ExifDate;
        const char* Hash;
    } cases[] = {
        {1234567, 45296.5, "0012D687-40E61E1000000000"},
        {1234567, 0, "0012D687-0000000000000000"},
        // Only the low 32 bits of a size above 4 GiB count.
        {0x123456789LL, 45296.5, "23456789-40E61E1000000000"},
        {0x80000000LL, 45296.5, "80000000-40E61E1000000000"},
        // A time that no millisecond clock could hold: its bits are taken as they are.
        {1, 45296.1, "00000001-40E61E0333333333"},
    };
    for (const Case& c : cases) {
        TKoujiInfoItem item;
        item.SetSize(c.Size);
        item.SetExifDate(c.ExifDate);
        EXPECT_EQ(item.ConnectHash(), QString::fromLatin1(c.Hash)) << c.Size << " " << c.ExifDate;
    }
}

TEST(KoujiInfoItemTest, KoujiNameBySourceApp)
{
    // With an application id, or with neither id nor name, the characters & < > and both quotes
    // turn full-width. The name DeKiGaTa leaves them alone but drops CR, LF and backspace. The
    // CALS flag leaves the text untouched, and blanks at either end survive.
    struct Case {
        QString Value;
        bool IsCals;
        QString AppId;
        QString AppName;
        QString Expected;
    } cases[] = {
        {u"A&B<1>\"x'"_qs, false, "app1", "", u"A＆B＜1＞”x’"_qs},
        {u"A&B<1>"_qs, false, "", "", u"A＆B＜1＞"_qs},
        {u"A&B\r\n<1>\b"_qs, false, "", "DeKiGaTa", u"A&B<1>"_qs},
        {u"A&B\r\n<1>"_qs, true, "app1", "", u"A&B\r\n<1>"_qs},
        {u"\u3000名前 "_qs, false, "app1", "", u"\u3000名前 "_qs},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TKoujiInfoItem> item(NewItem(kftKoujiName, c.Value));
        item->SetIsCals(c.IsCals);
        item->SetDeviceAppId(c.AppId);
        item->SetDeviceAppName(c.AppName);
        EXPECT_EQ(item->KoujiName(), c.Expected) << c.Value.toStdString();
    }
    // An item without fields gives an empty name. QString's == treats null and empty as equal, so
    // this line does not tell them apart.
    EXPECT_EQ(TKoujiInfoItem().KoujiName(), QString());
}

TEST(KoujiInfoItemTest, AlbumNameTrimsOnlyUpToBlank)
{
    // The ideographic space U+3000 must stay, so QString::trimmed(), which counts it as white
    // space, would fail the second row. The backspace goes even from the middle of the name.
    struct Case {
        QString Value;
        QString Expected;
    } cases[] = {
        {u"  \r\n名前"_qs, u"名前"_qs},
        {u"\u3000名\b前\t"_qs, u"\u3000名前"_qs},
        {u"\r\n"_qs, u""_qs},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TKoujiInfoItem> item(NewItem(kftAlbumName, c.Value));
        EXPECT_EQ(item->AlbumName(), c.Expected) << c.Value.toStdString();
    }
    // The lookup goes by field type, so a construction-name field is not taken for an album name.
    std::unique_ptr<TKoujiInfoItem> noAlbum(NewItem(kftKoujiName, u"x"_qs));
    EXPECT_EQ(noAlbum->AlbumName(), QString());
}

TEST(KoujiInfoItemTest, SourceAppType)
{
    // A non-empty id wins before the name is looked at, hence tatNormal for the first row. The
    // name is compared whole and without regard to case, so dekigata2 is no match.
    struct Case {
        QString AppId;
        QString AppName;
        TTargetAppType Expected;
    } cases[] = {
        {"id", "dekigata", tatNormal},
        {"", "DEKIGATA", tatDekigata},
        {"", "dekigata2", tatNone},
        {"", "", tatNone},
    };
    for (const Case& c : cases) {
        TKoujiInfoItem item;
        item.SetDeviceAppId(c.AppId);
        item.SetDeviceAppName(c.AppName);
        EXPECT_EQ(item.SourceAppType(), c.Expected) << c.AppId.toStdString() << "/" << c.AppName.toStdString();
    }
}

TEST(KoujiInfoItemTest, OrganizeKeys)
{
    struct Case {
        QString Key;
        TOrganizeInfoType Type;
    } known[] = {
        {"daibunrui", oitDaibunrui}, {u"写真-大分類"_qs, oitDaibunrui}, {"KUBUN", oitKubun},
        {u"写真区分"_qs, oitKubun},   {"Kousyu", oitKoushu},            {u"工種"_qs, oitKoushu},
        {"syubetu", oitShubetu},     {u"種別"_qs, oitShubetu},         {"SAIBETU", oitSaibetu},
        {u"細別"_qs, oitSaibetu},     {"picturetitle", oitPhotoTitle},  {u"写真タイトル"_qs, oitPhotoTitle},
    };
    for (const Case& c : known)
        EXPECT_EQ(TKoujiInfoItem::StringToOrganizeType(c.Key), c.Type) << c.Key.toStdString();

    // Japanese keys match exactly: a full-width hyphen, half-width katakana or
    // full-width letters are other keys.
    for (const QString& key : {u"写真－大分類"_qs, u"写真ﾀｲﾄﾙ"_qs, u"ＫＵＢＵＮ"_qs, u"工事名"_qs, u" kubun"_qs}) {
        try {
            TKoujiInfoItem::StringToOrganizeType(key);
            // Without this line a key that was wrongly accepted would pass unnoticed, as no
            // exception would reach the checks below.
            ADD_FAILURE() << key.toStdString();
        } catch (const TKoujiInfoItem::EInnerError& e) {
            EXPECT_EQ(e.message(), u"unknown OrganizeString "_qs + key + u"."_qs);
            EXPECT_EQ(e.className(), u"EInnerError"_qs);
        }
    }
}

TEST(KoujiInfoItemTest, OrganizeTextsAndFields)
{
    TKoujiInfoItem item;
    EXPECT_EQ(item.KokubanType(), -1);
    // Each slot holds its own index as text, so a value read from the wrong slot shows up. The
    // hierarchy texts end with "4", which leaves out the photo title in slot 5.
    for (int i = 0; i < OrganizeInfoTypeCount; ++i)
        item.SetOrgnizeInfo(TOrganizeInfoType(i), QString::number(i));
    const TOrganizeKaisouTexts kaisou = item.OrganizeKaisouTexts();
    EXPECT_EQ(kaisou.back(), u"4"_qs);
    EXPECT_EQ(item.GetOrganizeInfo(oitPhotoTitle), u"5"_qs);

    // Added in the order 3, 1, 2 so that the list below can come out as 1, 2, 3 only if it is
    // sorted by the field index.
    auto* f3 = new TKoujiInfoField(3, "c", "", "", kftText);
    auto* f1 = new TKoujiInfoField(1, "first", "", "", kftKoujiName);
    auto* f2 = new TKoujiInfoField(2, "second", "", "", kftKoujiName);
    item.AddField(f3);
    item.AddField(f1);
    item.AddField(f2);
    item.AddField(f1);  // already owned: ignored
    const TKoujiInfoFieldArray fields = item.GetAllFieldArray();
    ASSERT_EQ(fields.size(), 3);
    EXPECT_EQ(fields[0], f1);
    EXPECT_EQ(fields[1], f2);
    EXPECT_EQ(fields[2], f3);
    // The construction-name field added last is the one that counts.
    item.SetDeviceAppId("x");
    EXPECT_EQ(item.KoujiName(), u"second"_qs);
}
