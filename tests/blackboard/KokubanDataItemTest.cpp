/*
 * Checks the blackboard item against a second, hand-written encoder of its binary stream, so that
 * a reading mistake and a matching writing mistake cannot cancel out. Plain structs hold the
 * expected content, Encode turns them into bytes for a chosen format version, and Load and Save
 * run the item over in-memory buffers. AsRead predicts what an older stream leaves in the item,
 * which lets one loop compare the versions with a rewritten version 13 stream. The remaining tests
 * cover field building from templates, change marks, created keys, time conversion, cloning, and
 * failed reads or writes that must leave the item as it was. The fixture installs templates and a
 * fake clock first, because items depend on both.
 */
#include "blackboard/KokubanDataItem.h"

#include "TmplStore.h"
#include "blackboard/KokubanData.h"

#include <QBuffer>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// ---- The stream format, written out here from its description ----

struct GSpan {
    // Spans writes the three numbers in this order, 12 bytes per span.
    qint32 start, end, color;
};
// One legacy record. The key and the two texts are encoded differently: Legacy writes the key with
// a bare length, but puts an empty-or-not flag before title and value.
struct GLegacy {
    QString key;
    bool use = false;
    QString title, value;
};
// One field as streams from version 11 on carry it. Older streams hold no fields, so for them this
// list describes what the item should build from its template and the legacy records.
struct GField {
    qint32 index;
    QString key;
    qint32 type;
    QString title;
    std::vector<GSpan> titleSpans;
    qint32 titleH = 0, titleV = 0;
    QString value;
    std::vector<GSpan> valueSpans;
    qint32 valueH = 0, valueV = 0;
};
// The whole content of a stream apart from its version number. The list of legacy records starts
// empty and Encode indexes into it unchecked, so fill it with the 13 default records before
// encoding.
struct GItem {
    qint32 type = 1, color = 2, alpha = 255;
    bool useDate = true, useCompany = false;
    QString company = QStringLiteral("株式会社テスト");
    // A negative default shows that the sign survives the trip through four unsigned bytes.
    qint32 imageIdOld = -7;
    QString imagePath;
    // name, kind, locate, comment, designSize, realSize, observer, exInfo5, exInfo6..10
    std::vector<GLegacy> legacy;
    qint32 left = 0, top = 0, width = 0, height = 0;
    QString imageFile;
    bool registered = false;
    qint32 fontSize = 1;
    QString createdKey;
    qint64 imageId = 0;
    std::vector<GSpan> spans;
    qint32 hAlign = 0, vAlign = 0;
    std::vector<GField> fields;
    qint32 kokubanVersion = 0;
    qint64 lastModifiedMs = 0;
};

// Gives the 13 legacy records in stream order. The order matters because Encode picks them by
// index: 0 to 6 are in every version, 7 comes with version 2, and 8 to 12 come with version 6.
std::vector<GLegacy> DefaultLegacy()
{
    std::vector<GLegacy> l = {{"name", false, "工事名", ""},   {"kind", false, "工種", ""},
                              {"locate", false, "測点", ""},   {"comment", false, "コメント", ""},
                              {"designSize", false, "設計寸法", ""}, {"realSize", false, "実測寸法", ""},
                              {"observer", false, "立会人", ""}, {"exInfo5", false, "巾止筋", ""}};
    // These five records have their own key as title, unlike the ones above, and land at indexes 8
    // to 12.
    for (int i = 6; i <= 10; ++i)
        l.push_back({QStringLiteral("exInfo%1").arg(i), false, QStringLiteral("exInfo%1").arg(i), ""});
    return l;
}

// Appends values to a byte array in the stream's layout. It checks no limits, since the tests
// choose what goes in.
class Encoder {
public:
    void I32(qint32 v)
    {
        // Highest byte first, so 13 becomes 00 00 00 0D. The cast to unsigned keeps the shift well
        // defined in meaning for negative values: -1 gives FF FF FF FF.
        for (int shift = 24; shift >= 0; shift -= 8)
            B.append(char((quint32(v) >> shift) & 0xFF));
    }
    void I64(qint64 v)
    {
        for (int shift = 56; shift >= 0; shift -= 8)
            B.append(char((quint64(v) >> shift) & 0xFF));
    }
    // Lowest byte first, the reverse of I64. Encode uses it for the image id alone, so the two
    // must not be swapped.
    void I64Le(qint64 v)
    {
        for (int shift = 0; shift <= 56; shift += 8)
            B.append(char((quint64(v) >> shift) & 0xFF));
    }
    void Bool(bool v) { B.append(char(v)); }
    void Str(const QString& s)
    {
        // The length counts UTF-8 bytes, not characters: "Aé" has two characters but is written as
        // 00 03 41 C3 A9. Two length bytes hold at most 65,535, and a longer text would get a
        // wrong length here.
        const QByteArray u = s.toUtf8();
        B.append(char(u.size() >> 8));
        B.append(char(u.size() & 0xFF));
        B.append(u);
    }
    void NStr(const QString& s)
    {
        // An empty text is the single byte 01 with no length after it; other texts are 00 followed
        // by length and bytes. Null and empty strings come out the same, so a reader cannot tell
        // them apart.
        if (s.isEmpty()) {
            B.append(char(1));
        } else {
            B.append(char(0));
            Str(s);
        }
    }
    void Spans(const std::vector<GSpan>& spans)
    {
        // The count comes first, so an empty list still takes four bytes of zero.
        I32(qint32(spans.size()));
        for (const GSpan& s : spans) {
            I32(s.start);
            I32(s.end);
            I32(s.color);
        }
    }
    void Legacy(const GLegacy& l)
    {
        Str(l.key);
        Bool(l.use);
        NStr(l.title);
        NStr(l.value);
    }
    QByteArray B;
};

// Writes the item as the given version would hold it. Each later version only adds data behind the
// earlier data, so the checks must stay in ascending order. A version above 13 changes only the
// leading number, and version 0 yields a body like that of version 1.
QByteArray Encode(int version, const GItem& g)
{
    Encoder e;
    e.I32(version);
    e.I32(g.type);
    e.I32(g.color);
    e.I32(g.alpha);
    e.Bool(g.useDate);
    e.Bool(g.useCompany);
    e.NStr(g.company);
    e.I32(g.imageIdOld);
    e.NStr(g.imagePath);
    // Seven records are unconditional; the eighth follows directly when the version has it, so the
    // records stay adjacent up to version 5.
    for (int i = 0; i < 7; ++i)
        e.Legacy(g.legacy[i]);
    if (version >= 2)
        e.Legacy(g.legacy[7]);
    if (version >= 4) {
        e.I32(g.left);
        e.I32(g.top);
        e.I32(g.width);
        e.I32(g.height);
        e.NStr(g.imageFile);
    }
    if (version >= 5) {
        e.Bool(g.registered);
        e.I32(g.fontSize);
    }
    if (version >= 6) {
        // The last five records stand apart from the first eight, behind the image placement and
        // font size of versions 4 and 5.
        for (int i = 8; i < 13; ++i)
            e.Legacy(g.legacy[i]);
    }
    if (version >= 7)
        e.NStr(g.createdKey);
    if (version >= 8)
        e.I64Le(g.imageId);
    if (version >= 9)
        e.Spans(g.spans);
    if (version >= 10) {
        e.I32(g.hAlign);
        e.I32(g.vAlign);
    }
    if (version >= 11) {
        // From here on the stream carries its own fields, which is why a reader needs the template
        // only for versions up to 10.
        e.I32(qint32(g.fields.size()));
        for (const GField& f : g.fields) {
            e.I32(1);
            e.I32(f.index);
            e.Str(f.key);
            e.I32(f.type);
            e.NStr(f.title);
            e.Spans(f.titleSpans);
            e.I32(f.titleH);
            e.I32(f.titleV);
            e.NStr(f.value);
            e.Spans(f.valueSpans);
            e.I32(f.valueH);
            e.I32(f.valueV);
        }
    }
    if (version >= 12)
        e.I32(g.kokubanVersion);
    if (version >= 13)
        e.I64(g.lastModifiedMs);
    return e.B;
}

// A blackboard of the general-works fixture template (type 1) whose legacy records
// already agree with its fields, so a write changes none of them.
GItem Consistent()
{
    GItem g;
    // The defaults go in first, because the lines below replace single records by index and leave
    // the others as they are.
    g.legacy = DefaultLegacy();
    g.legacy[0] = {"name", true, "工事名", "国道改良工事"};
    g.legacy[1] = {"kind", true, "工種", "舗装工"};
    g.legacy[2] = {"locate", true, "測点", "No.12+5.0"};
    // The title differs from the default for this key and equals the title of the comment field
    // below. With the default title, saving would alter the record and the byte comparison would
    // fail.
    g.legacy[3] = {"comment", true, "備考", "一行目\r\n二行目"};
    // This record and the exInfo7 one have no matching field. Their values must come through a
    // load and save unchanged, which the golden comparisons check.
    g.legacy[6] = {"observer", false, "立会人", "残る値"};
    g.legacy[9] = {"exInfo7", true, "exInfo7", "使わない記録"};
    g.imagePath = QStringLiteral("C:\\img\\k.jpg");
    g.left = 10, g.top = 20, g.width = 300, g.height = 200;
    g.imageFile = QStringLiteral("/home/user/図.png");
    g.registered = true;
    g.fontSize = 3;
    g.createdKey = QStringLiteral("2604010930150007");
    // Eight different bytes, so reading or writing them in the wrong order cannot go unnoticed.
    g.imageId = 0x0102030405060708;
    g.spans = {{0, 3, 0xFF0000}, {4, 6, 0x00FF00}};
    // The order is significant: tests address fields by position, with 0 the construction name and
    // 3 the comment. The comment field shares the legacy spans, so both places agree when the item
    // is saved.
    g.fields = {
        {1, "KoujiName", kftKoujiName, "工事名", {}, 0, 0, "国道改良工事", {}, 0, 0},
        {2, "KoujiKind", kftAlbumName, "工種", {}, 0, 0, "舗装工", {}, 0, 0},
        {3, "locate", kftText, "測点", {}, 0, 0, "No.12+5.0", {}, 0, 0},
        {4, "KoujiComment", kftComment, "備考", {}, 0, 0, "一行目\r\n二行目", g.spans, 0, 0},
        {5, "KoujiDate", kftDate, "撮影日", {}, 0, 0, "", {}, 0, 0},
        {6, "Company", kftCompany, "", {}, 0, 0, "", {}, 0, 0},
    };
    g.kokubanVersion = 1;
    g.lastModifiedMs = 1775003415000;  // 2026-04-01 00:30:15 UTC
    return g;
}

// What an item read from `version` holds, as the format describes it.
GItem AsRead(int version, GItem g)
{
    // Each block undoes what the stream of an older version could not carry, so a version 3 item
    // passes through all blocks but the first. Alignments need no block because Consistent leaves
    // them at zero. The time is not reset here; the caller checks it separately.
    const std::vector<GLegacy> defaults = DefaultLegacy();
    if (version < 2)
        g.legacy[7] = defaults[7];
    if (version < 4)
        g.left = g.top = g.width = g.height = 0, g.imageFile.clear();
    // The fallback is the middle size, not the zero or the 3 that the item was given.
    if (version < 5)
        g.registered = false, g.fontSize = kfstMiddle;
    // Indexes 8 to 12 are the records added in version 6. The copy relies on both lists having 13
    // entries.
    if (version < 6)
        std::copy(defaults.begin() + 8, defaults.end(), g.legacy.begin() + 8);
    if (version < 7)
        g.createdKey.clear();
    if (version < 8)
        g.imageId = 0;
    if (version < 9) {
        g.spans.clear();
        // Index 3 is the comment field of Consistent, so this line depends on the order of the
        // fields there.
        g.fields[3].valueSpans.clear();  // the comment field takes the legacy spans
    }
    if (version < 12)
        g.kokubanVersion = 0;
    return g;
}

// Takes the item by non-const reference because saving changes it: it stores the time and brings
// legacy records in line with the fields. A time of 0 makes the item ask the clock.
QByteArray Save(TKokubanDataItem& item, TDateTime lastModified)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    item.SaveToStream(buffer, lastModified);
    return bytes;
}

// Reads from a fresh buffer at position 0. Exceptions pass through to the caller, as the tests for
// broken streams need.
void Load(TKokubanDataItem& item, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    item.LoadFromStream(buffer);
}

// Where the legacy span count stands: after the created key and the 8-byte image id.
qsizetype LegacySpansAt(const QByteArray& stream, const QString& createdKey)
{
    // The search pattern includes the flag and length, so a 16-character key is sought as 00 00 10
    // plus its text. The key must not be empty, since its pattern would be a lone 01 byte that
    // matches far earlier. Returns -1 if the key is absent.
    Encoder key;
    key.NStr(createdKey);
    const qsizetype at = stream.indexOf(key.B);
    return at < 0 ? at : at + key.B.size() + 8;
}

// A TDateTime counts days, with the time of day as a fraction: 09:30:15 is 34,215,000 ms of
// 86,400,000, about 0.396. No zone is applied; the arguments are taken as Japan time already.
TDateTime JapanTime(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return EncodeDate(y, mo, d) + (((h * 60 + mi) * 60 + s) * 1000.0 + ms) / 86400000.0;
}

// Gives each test its own template store and a clock that stands still unless the test moves it.
class KokubanDataItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Types 1 and 5 exist for normal albums and type 2 for the other kind. Tests that need
        // another type write its template themselves or rely on its absence.
        FStore.Install(tatNormal, 1);
        FStore.Install(tatNormal, 5);  // the template with a small-diagram box
        FStore.Install(tatDekigata, 2);
    }
    TTestTmplStore FStore;
    // This is 09:30:15.700 in Japan. The 700 ms show where a time is kept in full and where it is
    // cut to whole seconds.
    TFakeClock FClock{QDateTime(QDate(2026, 4, 1), QTime(0, 30, 15, 700), Qt::UTC)};
};

// A new item has no fields until a type is set, so setters that look for a field find none and
// must not mark the item as changed.
TEST_F(KokubanDataItemTest, NewItemDefaults)
{
    TKokubanDataItem item(tatDekigata);
    EXPECT_TRUE(item.IsDekigata());
    EXPECT_EQ(item.Version(), 13);
    EXPECT_TRUE(item.NewKokubanVersion());
    EXPECT_EQ(item.KokubanFontSizeType(), kfstMiddle);
    EXPECT_EQ(item.KokubanAlpha(), 0);
    EXPECT_EQ(item.DataCount(), 0);
    EXPECT_EQ(item.CreatedKey().size(), 16);
    EXPECT_FALSE(item.Modified());
    EXPECT_EQ(item.KoujiName(), QString());
    item.SetKoujiName(QStringLiteral("x"));  // no field: nothing happens
    item.SetValue(QStringLiteral("KoujiName"), QStringLiteral("x"));
    EXPECT_FALSE(item.Modified());

    // Choosing a type is what loads the template, and it supplies the fields, their titles and the
    // template version and revision.
    item.SetKokubanType(2);
    EXPECT_TRUE(item.Modified());
    EXPECT_EQ(item.DataCount(), 3);
    EXPECT_EQ(item.TmplVersion(), 1);
    EXPECT_EQ(item.TmplRevision(), 1);
    EXPECT_EQ(item.GetTitle(QStringLiteral("station")), QStringLiteral("測点"));
}

// Follows one item through several types. The marks are reset before each step, so that a mark
// seen afterwards comes from that step alone.
TEST_F(KokubanDataItemTest, TypeBuildsFieldsAndSettersMarkChanges)
{
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    EXPECT_EQ(item.TmplVersion(), 3);
    EXPECT_EQ(item.TmplRevision(), 3);
    ASSERT_EQ(item.DataCount(), 6);
    item.ResetModified();
    EXPECT_FALSE(item.Modified());

    item.SetKoujiName(QStringLiteral("国道改良工事"));
    EXPECT_TRUE(item.Modified());
    // Field keys are found without regard to case, which the odd spelling here shows.
    EXPECT_EQ(item.GetValue(QStringLiteral("kOUJInAME")), QStringLiteral("国道改良工事"));
    EXPECT_EQ(item.GetDataItem(QStringLiteral("koujicomment")), item.GetDataItem(3));
    EXPECT_EQ(item.GetDataItem(QStringLiteral("nothing")), nullptr);
    item.SetKoujiKind(QStringLiteral("舗装工"));
    EXPECT_EQ(item.GetValue(QStringLiteral("KoujiKind")), QStringLiteral("舗装工"));

    // The same type again keeps the values; another type replaces the fields.
    item.ResetModified();
    item.SetKokubanType(1);
    EXPECT_FALSE(item.Modified());
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
    item.SetKokubanType(5);
    EXPECT_TRUE(item.Modified());
    EXPECT_EQ(item.DataCount(), 2);
    EXPECT_EQ(item.KoujiName(), QString());
    EXPECT_EQ(item.KoujiKind(), QString());  // the mamezu template has no album-name field
    EXPECT_EQ(item.TmplRevision(), 0);

    // Setters mark only effective changes.
    item.SetKokubanType(1);
    item.SetCompanyName(QStringLiteral("A"));
    item.GetDataItem(0)->SetValueHAlign(khalRight);
    item.ExternalImageData().SetFilePath(QStringLiteral("/tmp/a.png"));
    item.ResetModified();
    item.SetCompanyName(QStringLiteral("A"));
    item.GetDataItem(0)->SetValueHAlign(khalRight);
    item.ExternalImageData().SetFilePath(QStringLiteral("/tmp/a.png"));
    EXPECT_FALSE(item.Modified());
    item.ExternalImageData().SetLeft(4);
    EXPECT_TRUE(item.Modified());
    // A path that differs only in case names another file here: it is kept and marks.
    item.ResetModified();
    item.ExternalImageData().SetFilePath(QStringLiteral("/tmp/A.png"));
    EXPECT_EQ(item.ExternalImageData().FilePath(), QStringLiteral("/tmp/A.png"));
    EXPECT_TRUE(item.Modified());

    // An unknown type gives an empty field list.
    item.SetKokubanType(77);
    EXPECT_EQ(item.DataCount(), 0);
}

TEST_F(KokubanDataItemTest, UnreadableTemplateLeavesTheItemAsItWas)
{
    const QString broken = TKokubanTmpl::GetTmplDir(tatNormal, 6);
    QDir().mkpath(broken);
    // The XML stops inside an open element, so the template exists but cannot be parsed. That
    // differs from a type with no template, which gives an empty field list and no error.
    SaveFileBytes(broken + "/template.xml", "<template type=\"6\"><fields>");
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    item.SetKoujiName(QStringLiteral("国道改良工事"));
    item.ResetModified();

    // The type, the fields and the template version must all be still the old ones, so the
    // template has to be parsed before anything in the item is replaced.
    EXPECT_THROW(item.SetKokubanType(6), EXmlParseError);
    EXPECT_EQ(item.KokubanType(), 1);
    EXPECT_EQ(item.DataCount(), 6);
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
    EXPECT_EQ(item.TmplVersion(), 3);
    EXPECT_FALSE(item.Modified());

    // An old stream of that type builds its fields from the template: it fails alike.
    GItem g = Consistent();
    g.type = 6;
    // Version 10 is the newest version without stored fields. From version 11 on the fields come
    // from the stream, so that version would not exercise the template.
    EXPECT_THROW(Load(item, Encode(10, g)), EXmlParseError);
    EXPECT_EQ(item.KokubanType(), 1);
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
}

// A key is the 12-digit time to the second plus a counter of at least four digits. The counter is
// shared between direct calls and new items, and starts again at 0000 when the second changes.
TEST_F(KokubanDataItemTest, CreatedKeysCountWithinOneSecond)
{
    FClock.SetNow(QDateTime(QDate(2026, 4, 2), QTime(13, 5, 9, 100)));
    const QString stamp = QStringLiteral("260402130509");
    EXPECT_EQ(TKokubanDataItem::NewCreatedKey(), stamp + "0000");
    EXPECT_EQ(TKokubanDataItem(tatNormal).CreatedKey(), stamp + "0001");
    FClock.Advance(1000);
    EXPECT_EQ(TKokubanDataItem::NewCreatedKey(), QStringLiteral("2604021305100000"));
    // The call before the loop took 0000 and the loop takes 0001 to 9999, so the next key needs a
    // fifth digit rather than wrapping round to a key already used.
    for (int i = 1; i < 10000; ++i)
        TKokubanDataItem::NewCreatedKey();
    EXPECT_EQ(TKokubanDataItem::NewCreatedKey(), QStringLiteral("26040213051010000"));  // five digits
}

TEST_F(KokubanDataItemTest, GoldenStreamOfTheCurrentVersion)
{
    GItem g = Consistent();
    // Gives the first field spans and alignments different from the zeros in the other fields, so
    // that a mix-up between title and value shows in the bytes.
    g.fields[0].titleSpans = {{1, 2, 3}};
    g.fields[0].titleH = khalCenter;
    g.fields[0].titleV = kvalBottom;
    g.fields[0].valueH = khalRight;
    g.fields[0].valueV = kvalCenter;
    const QByteArray golden = Encode(13, g);

    TKokubanDataItem item(tatNormal);
    Load(item, golden);
    EXPECT_EQ(item.Version(), 13);
    EXPECT_EQ(item.KokubanType(), 1);
    EXPECT_EQ(item.KokubanColor(), kcJetBlack);
    EXPECT_EQ(item.CompanyName(), QStringLiteral("株式会社テスト"));
    EXPECT_EQ(item.KoujiImageIdOld(), -7);
    EXPECT_EQ(item.ExternalImageData().FilePath(), QStringLiteral("/home/user/図.png"));
    EXPECT_EQ(item.ExternalImageData().Height(), 200);
    EXPECT_TRUE(item.ExternalImageRegisted());
    EXPECT_EQ(item.KokubanFontSizeType(), kfstBig);
    EXPECT_EQ(item.CreatedKey(), QStringLiteral("2604010930150007"));
    ASSERT_EQ(item.DataCount(), 6);
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
    EXPECT_EQ(item.GetDataItem(0)->TitleSpanDataCount(), 1);
    EXPECT_EQ(item.GetDataItem(0)->GetTitleSpanData(0)->ColorOfSpan(), 3);
    EXPECT_EQ(item.GetDataItem(0)->TitleVAlign(), kvalBottom);
    EXPECT_EQ(item.GetDataItem(0)->ValueHAlign(), khalRight);
    EXPECT_EQ(item.GetDataItem(3)->ValueSpanDataCount(), 2);
    EXPECT_EQ(item.LastModified(), JapanTime(2026, 4, 1, 9, 30, 15));
    EXPECT_FALSE(item.Modified());

    // Passing the time just read back keeps the last eight bytes equal. Both sides are compared as
    // hex to make a difference readable.
    EXPECT_EQ(Save(item, item.LastModified()).toHex(), golden.toHex());
}

TEST_F(KokubanDataItemTest, GoldenStreamsOfEveryVersion)
{
    const GItem g = Consistent();
    // Runs one past the current version: a stream numbered 14 with the version 13 body is still
    // accepted, and the item reports 14 until then but is saved as 13.
    for (int version = 1; version <= 14; ++version) {
        SCOPED_TRACE(version);
        const GItem expected = AsRead(version, g);
        TKokubanDataItem item(tatNormal);
        Load(item, Encode(version, g));
        EXPECT_EQ(item.Version(), version);
        EXPECT_EQ(item.KokubanVersion(), version >= 12 ? 1 : 0);
        EXPECT_EQ(item.LastModified(), version >= 13 ? JapanTime(2026, 4, 1, 9, 30, 15) : 0.0);
        EXPECT_EQ(item.CreatedKey(), expected.createdKey);
        EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
        EXPECT_EQ(item.KoujiKind(), QStringLiteral("舗装工"));
        EXPECT_EQ(item.GetValue(QStringLiteral("locate")), QStringLiteral("No.12+5.0"));
        EXPECT_EQ(item.GetValue(QStringLiteral("KoujiComment")), QStringLiteral("一行目\r\n二行目"));
        EXPECT_EQ(item.GetDataItem(QStringLiteral("KoujiComment"))->ValueSpanDataCount(), version >= 9 ? 2 : 0);
        // Older streams build their fields from the installed template and carry the
        // legacy records over (marking the fields they change).
        EXPECT_EQ(item.Modified(), version <= 10);
        // Streams from version 11 on bring their own fields and hold no template version, so it
        // reads as 0; older ones take 3 from the installed template.
        EXPECT_EQ(item.TmplVersion(), version <= 10 ? 3 : 0);

        const TDateTime written = JapanTime(2026, 4, 1, 9, 30, 15);
        GItem rewritten = expected;
        // Saving writes the time given to Save even if the stream had none, so the prediction
        // needs it for versions below 13 too.
        rewritten.lastModifiedMs = g.lastModifiedMs;
        EXPECT_EQ(Save(item, written).toHex(), Encode(13, rewritten).toHex());
    }
}

TEST_F(KokubanDataItemTest, OldStreamsCarryLegacyTitlesForTypesOneAndFour)
{
    GItem g = Consistent();
    // The kind record is not in use but has a new title and a value, which tests separately that
    // the title is taken and the value is not.
    g.legacy[1] = {"kind", false, "種別", "使われない"};
    g.legacy[3].use = false;
    TKokubanDataItem item(tatNormal);
    Load(item, Encode(10, g));
    EXPECT_EQ(item.GetTitle(QStringLiteral("KoujiKind")), QStringLiteral("種別"));  // type 1 takes the title
    EXPECT_EQ(item.KoujiKind(), QString());                                        // not in use: no value
    EXPECT_EQ(item.GetValue(QStringLiteral("KoujiComment")), QString());
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));  // taken in use or not
    EXPECT_EQ(item.GetTitle(QStringLiteral("locate")), QStringLiteral("測点"));

    // Type 4 also takes the locate record's title; other types take no titles.
    const QString type4 = TKokubanTmpl::GetTmplDir(tatNormal, 4);
    QDir().mkpath(type4);
    // Type 4 gets a copy of the type 1 template, so the fields are the same and only the type
    // number can cause a different result.
    SaveFileBytes(type4 + "/template.xml", ReadFixture("blackboard/normal/1/template.xml"));
    g.type = 4;
    g.legacy[2].title = QStringLiteral("位置");
    Load(item, Encode(10, g));
    EXPECT_EQ(item.GetTitle(QStringLiteral("KoujiKind")), QStringLiteral("種別"));
    EXPECT_EQ(item.GetTitle(QStringLiteral("locate")), QStringLiteral("位置"));
    EXPECT_EQ(item.GetValue(QStringLiteral("locate")), QStringLiteral("No.12+5.0"));
    g.type = 5;
    // Now the name record is out of use as well, yet its value must still arrive, unlike the
    // values of kind and comment above.
    g.legacy[0].use = false;
    Load(item, Encode(3, g));
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
    EXPECT_EQ(item.GetTitle(QStringLiteral("kind")), QStringLiteral("工種"));
}

TEST_F(KokubanDataItemTest, LegacySpansFollowTheCommentRecord)
{
    // The first write switches the comment record into use, so it writes no legacy
    // spans; an item read back with that record in step writes copies of the spans.
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    item.GetDataItem(3)->SetValueSpanDatas({TSpanData(0, 1, 5)});
    const QByteArray first = Save(item, 1.0);
    // Taken from the first stream and used again below on the expected bytes; it stays valid
    // because the replacement starts there and leaves everything before it alone.
    const qsizetype at = LegacySpansAt(first, item.CreatedKey());
    EXPECT_EQ(first.mid(at, 4).toHex(), QByteArray("00000000"));
    EXPECT_EQ(Save(item, 1.0), first);  // and so does every later write in memory

    TKokubanDataItem copy(tatNormal);
    Load(copy, first);
    EXPECT_EQ(copy.GetDataItem(3)->ValueSpanDataCount(), 1);
    QByteArray expected = first;
    // Four bytes of count 0 become sixteen: count 1, start 0, end 1, colour 5. The stream
    // therefore grows by 12 bytes.
    expected.replace(at, 4, QByteArray::fromHex("00000001" "00000000" "00000001" "00000005"));
    EXPECT_EQ(Save(copy, 1.0).toHex(), expected.toHex());
}

// Checks the fallback values for the oldest stream directly, apart from the loop over versions,
// and then an invalid font size in the first version that stores one.
TEST_F(KokubanDataItemTest, VersionOneStream)
{
    GItem g = Consistent();
    TKokubanDataItem item(tatNormal);
    Load(item, Encode(1, g));
    EXPECT_EQ(item.KokubanFontSizeType(), kfstMiddle);
    EXPECT_EQ(item.CreatedKey(), QString());
    EXPECT_EQ(item.ExternalImageData().FilePath(), QString());
    EXPECT_EQ(item.KokubanVersion(), 0);
    EXPECT_EQ(item.LastModified(), 0.0);
    EXPECT_EQ(item.KoujiName(), QStringLiteral("国道改良工事"));
    EXPECT_EQ(item.DataCount(), 6);

    g.fontSize = 7;  // out of range: stays middle
    Load(item, Encode(5, g));
    EXPECT_EQ(item.KokubanFontSizeType(), kfstMiddle);
}

TEST_F(KokubanDataItemTest, EncodesTextsAndTimes)
{
    TKokubanDataItem item(tatNormal);
    const QByteArray empty = Save(item, 1.0);
    // version, type, colour, alpha, use date, use company, company name (empty: 01)
    EXPECT_EQ(empty.left(19).toHex(), QByteArray("0000000d000000000000000000000000000001"));
    item.SetCompanyName(QStringLiteral("Aé"));
    // Offset 18 is where the company name starts: four 4-byte numbers and two flags stand before
    // it. The bytes are flag 00, length 0003, then "A" and the two bytes of "é".
    EXPECT_EQ(Save(item, 1.0).mid(18, 6).toHex(), QByteArray("00000341c3a9"));

    // Japan time, whole seconds, whatever the machine's zone.
    struct Case {
        TDateTime lastModified;
        qint64 stored;
    };
    // The stored number counts milliseconds from 1970-01-01 09:00 Japan time, which is midnight
    // UTC. 08:59:58.500 lies 1,500 ms before that and is stored as -1000, not -2000. The item
    // itself keeps the fraction; only the stream loses it.
    const Case cases[] = {
        {JapanTime(1970, 1, 1, 9, 0, 1, 700), 1000},
        {JapanTime(1970, 1, 1, 9, 0, 0), 0},
        {JapanTime(1970, 1, 1, 8, 59, 58, 500), -1000},  // toward zero
        {JapanTime(2026, 4, 1, 9, 30, 15, 999), 1775003415000},
    };
    for (const Case& c : cases) {
        const QByteArray bytes = Save(item, c.lastModified);
        Encoder e;
        e.I64(c.stored);
        EXPECT_EQ(bytes.right(8).toHex(), e.B.toHex()) << c.stored;
        EXPECT_EQ(item.LastModified(), c.lastModified);
    }
    // Without a time the clock gives the Japan time of now (00:30:15.700 UTC).
    Save(item, 0);
    EXPECT_NEAR(item.LastModified(), JapanTime(2026, 4, 1, 9, 30, 15, 700), 1e-9);

    struct ReadCase {
        qint64 stored;
        TDateTime read;
    };
    // Reading rounds where writing cuts: 1499 gives one second and 1500 gives two. -1499 gives
    // zero seconds, as adding 500 and cutting -999 toward zero would.
    const ReadCase reads[] = {
        {1499, JapanTime(1970, 1, 1, 9, 0, 1)},
        {1500, JapanTime(1970, 1, 1, 9, 0, 2)},
        {-1499, JapanTime(1970, 1, 1, 9, 0, 0)},
    };
    for (const ReadCase& c : reads) {
        GItem g = Consistent();
        g.lastModifiedMs = c.stored;
        Load(item, Encode(13, g));
        EXPECT_NEAR(item.LastModified(), c.read, 1e-9) << c.stored;
    }
}

// Uses what is easily damaged on the way: a character outside the basic plane, a line break at the
// end of a text, and a field with both spans and an alignment.
TEST_F(KokubanDataItemTest, RoundTripThroughAStream)
{
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    item.SetKokubanColor(kcYellow);
    item.SetKokubanAlpha(255);
    item.SetKoujiName(QStringLiteral("工事\U0001F600"));
    item.SetValue(QStringLiteral("KoujiComment"), QStringLiteral("備考\r\n"));
    item.GetDataItem(3)->SetValueSpanDatas({TSpanData(0, 2, 0xFF)});
    item.GetDataItem(3)->SetValueVAlign(kvalBottom);
    item.SetFileBookName(QStringLiteral("帳票"));
    const QByteArray bytes = Save(item, 0);

    TKokubanDataItem copy(tatNormal);
    // Set before loading, to show that values the stream does not hold survive a load and are not
    // cleared.
    copy.SetMeasurementCount(1);
    Load(copy, bytes);
    EXPECT_FALSE(copy.Modified());
    copy.ExternalImageData().SetTop(1);
    Load(copy, bytes);  // loading clears no change mark
    EXPECT_TRUE(copy.Modified());
    copy.ResetModified();
    EXPECT_EQ(copy.KokubanColor(), kcYellow);
    EXPECT_EQ(copy.KokubanAlpha(), 255);
    EXPECT_EQ(copy.CreatedKey(), item.CreatedKey());
    EXPECT_EQ(copy.KoujiName(), QStringLiteral("工事\U0001F600"));
    EXPECT_EQ(copy.GetDataItem(3)->ValueSpanDataCount(), 1);
    EXPECT_EQ(copy.GetDataItem(3)->ValueVAlign(), kvalBottom);
    EXPECT_EQ(copy.KokubanVersion(), 1);
    EXPECT_NEAR(copy.LastModified(), JapanTime(2026, 4, 1, 9, 30, 15), 1e-9);  // rounded down
    EXPECT_EQ(copy.MeasurementCount(), 1);  // not in the stream: kept
    EXPECT_EQ(copy.FileBookName(), QString());
    EXPECT_EQ(copy.TmplVersion(), 0);  // not in the stream
    EXPECT_FALSE(copy.Modified());
    // The same bytes again, except the legacy spans, which the copy keeps (see above).
    QByteArray expected = Save(item, item.LastModified());
    // The original never writes legacy spans, but the copy has its comment record in step and
    // does. The count 0 is replaced by count 1, start 0, end 2, colour 255.
    expected.replace(LegacySpansAt(expected, item.CreatedKey()), 4,
                     QByteArray::fromHex("00000001" "00000000" "00000002" "000000ff"));
    EXPECT_EQ(Save(copy, copy.LastModified()).toHex(), expected.toHex());
}

TEST_F(KokubanDataItemTest, CloneCopiesEverythingAndSharesNothing)
{
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    item.SetKokubanColor(kcWhite);
    item.SetKoujiName(QStringLiteral("工事"));
    item.SetKoujiKind(QStringLiteral("工種"));
    item.GetDataItem(3)->SetValueSpanDatas({TSpanData(0, 2, 0xFF)});
    item.ExternalImageData().SetFilePath(QStringLiteral("/p/図.png"));
    item.SetStationName(QStringLiteral("No.1"));
    item.SetMeasurementPlan(QStringLiteral("100"));

    // The clone counts as changed from the start, even though its content equals that of the
    // source.
    std::unique_ptr<TKokubanDataItem> copy = item.Clone();
    EXPECT_TRUE(copy->Modified());
    EXPECT_EQ(copy->StationName(), QStringLiteral("No.1"));
    EXPECT_EQ(copy->MeasurementPlan(), QStringLiteral("100"));
    // The copy's construction and kind fields are its own.
    copy->SetKoujiName(QStringLiteral("別"));
    copy->SetKoujiKind(QStringLiteral("別種"));
    EXPECT_EQ(item.KoujiName(), QStringLiteral("工事"));
    EXPECT_EQ(item.KoujiKind(), QStringLiteral("工種"));
    // Restoring both texts makes the two items equal again, so comparing whole streams covers the
    // remaining stored values. The same fixed time goes to both, since the clock or two different
    // times could make the last bytes differ.
    copy->SetKoujiName(QStringLiteral("工事"));
    copy->SetKoujiKind(QStringLiteral("工種"));
    EXPECT_EQ(Save(*copy, 1000).toHex(), Save(item, 1000).toHex());
}

TEST_F(KokubanDataItemTest, TooLongTextRaisesAndWritesNothing)
{
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(1);
    // The character takes three bytes in UTF-8, so 21,846 of them make 65,538 bytes, three more
    // than a two-byte length can express. One character fewer gives exactly 65,535, which still
    // fits.
    item.SetValue(QStringLiteral("KoujiComment"), QString(21846, QChar(0x5DE5)));  // 65,538 bytes
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // Save is not used here because the buffer has to be inspected after the exception.
    buffer.open(QIODevice::WriteOnly);
    EXPECT_THROW(item.SaveToStream(buffer, 1.0), EKokubanDataItemError);
    EXPECT_TRUE(bytes.isEmpty());
    // The time must not change either, so a failed save leaves no trace in the item.
    EXPECT_EQ(item.LastModified(), 0.0);
    item.SetValue(QStringLiteral("KoujiComment"), QString(21845, QChar(0x5DE5)));  // 65,535 bytes
    EXPECT_NO_THROW(Save(item, 1.0));
}

TEST_F(KokubanDataItemTest, BadStreamsLeaveTheItemUntouched)
{
    const QByteArray good = Encode(13, Consistent());
    QByteArray badCount = Encode(13, Consistent());
    // The field count sits before the fields, kokuban version and time: find it by
    // encoding the item without fields.
    GItem noFields = Consistent();
    noFields.fields.clear();
    // Without fields, the stream ends with the count (4 bytes), the blackboard version (4) and the
    // time (8), so the count starts 16 bytes before the end. The offset also fits the full stream,
    // since the fields come after it.
    const qsizetype countAt = Encode(13, noFields).size() - 4 - 4 - 8;
    Encoder huge;
    // A count this large must be refused before it is used to reserve memory or to loop.
    huge.I32(0x7FFFFFFF);
    badCount.replace(countAt, 4, huge.B);
    QByteArray negative = good;
    Encoder minus;
    minus.I32(-1);
    negative.replace(countAt, 4, minus.B);

    // Covers an empty stream, one too short for the version, one lacking its last byte, one cut in
    // the middle, the two bad counts, and the versions 0 and -1.
    const QByteArray cases[] = {QByteArray(), good.left(3), good.left(good.size() - 1), good.left(good.size() / 2),
                                badCount, negative, Encode(0, Consistent()), QByteArray::fromHex("ffffffff")};
    TKokubanDataItem item(tatNormal);
    item.SetKokubanType(5);
    item.SetKoujiName(QStringLiteral("元の工事"));
    // Saved once before the loop, with a fixed time, so that any later difference can only come
    // from a failed load.
    const QByteArray before = Save(item, 2.0);
    for (const QByteArray& bytes : cases) {
        EXPECT_THROW(Load(item, bytes), EKokubanDataItemError) << bytes.size();
        EXPECT_EQ(Save(item, 2.0), before);
        EXPECT_EQ(item.KoujiName(), QStringLiteral("元の工事"));
    }
}

// Unknown numbers do not make a load fail; each falls back to its own type's first value. Numbers
// both below and above the range are tried.
TEST_F(KokubanDataItemTest, OutOfRangeOrdinalsMapToTheFirstValue)
{
    GItem g = Consistent();
    g.color = 9;
    g.hAlign = -1;
    g.vAlign = 3;
    g.fields[0].type = 8;
    g.fields[0].titleH = 3;
    g.fields[0].valueV = -5;
    TKokubanDataItem item(tatNormal);
    Load(item, Encode(13, g));
    EXPECT_EQ(item.KokubanColor(), kcGreen);
    EXPECT_EQ(item.GetDataItem(0)->FieldType(), kftUnknow);
    EXPECT_EQ(item.GetDataItem(0)->TitleHAlign(), khalLeft);
    EXPECT_EQ(item.GetDataItem(0)->ValueVAlign(), kvalTop);
    // With its type lost, the field is no longer found as the construction name, though its text
    // was in the stream.
    EXPECT_EQ(item.KoujiName(), QString());  // no construction-name field any more
}

// An entry built without an item must answer with fixed values, with -1 as type, instead of using
// the null pointer.
TEST_F(KokubanDataItemTest, ListEntryOwnsItsItem)
{
    TKokubanData empty(nullptr);
    EXPECT_EQ(empty.KokubanType(), -1);
    EXPECT_EQ(empty.KokubanColor(), kcGreen);
    EXPECT_EQ(empty.CreatedKey(), QString());
    EXPECT_FALSE(empty.Modified());

    auto item = std::make_unique<TKokubanDataItem>(tatNormal);
    item->SetKokubanType(1);
    item->SetKokubanColor(kcWhite);
    item->SetKoujiName(QStringLiteral("工事"));
    // The entry takes over the item, so the local pointer is null from here on and the item is
    // reached through the entry.
    TKokubanData entry(std::move(item));
    EXPECT_EQ(entry.KokubanDataType(), kdtNew);
    EXPECT_EQ(entry.KokubanType(), 1);
    EXPECT_EQ(entry.KokubanColor(), kcWhite);
    EXPECT_EQ(entry.KoujiName(), QStringLiteral("工事"));
    EXPECT_TRUE(entry.Modified());
    entry.ResetModified();
    EXPECT_FALSE(entry.Modified());
    // Marking for deletion counts as a change of the entry itself, and resetting the changes
    // withdraws the deletion too.
    entry.SetDelete(true);
    EXPECT_TRUE(entry.Modified());
    entry.ResetModified();
    EXPECT_FALSE(entry.Delete());
}

}  // namespace
