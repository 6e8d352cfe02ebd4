/*
 * Checks how template documents are parsed, how installed template folders are found and marked as
 * prepared, and how a template is copied into a package. The parsing tests build small XML
 * documents from Doc, OneEntry and kBox and feed them to Parse, so that each varies one detail of
 * a valid document. The store tests work in a temporary data root, where the installed version is
 * part of the folder path and a revision file beside the template decides whether an earlier
 * preparation still holds. The copy tests share a fixture that fills a source folder and then
 * removes or replaces single files to see which fallback or error follows.
 */
#include "blackboard/KokubanTmpl.h"

#include "TmplStore.h"

#include <QDirIterator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Each document gets a new object, so no value carries over between cases. Exceptions from ReadXml
// pass through to the caller.
TKokubanTmpl Parse(const QByteArray& xml)
{
    TKokubanTmpl tmpl(tatNormal);
    tmpl.ReadXml(xml);
    return tmpl;
}

// The root needs a type, so the default attributes supply one. Passing rootAttrs replaces them
// entirely, which is how a case leaves the type out.
QByteArray Doc(const QByteArray& body, const QByteArray& rootAttrs = "type=\"7\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><template " + rootAttrs + ">" + body + "</template>";
}

// Wraps the attributes in one valid field with a single entry, so a failure can only come from the
// entry.
QByteArray OneEntry(const QByteArray& attrs)
{
    return Doc("<fields><_ index=\"1\" type=\"text\" fieldname=\"f\"><entrys><_ " + attrs +
               "/></entrys></_></fields>");
}

// These are the six attributes an entry can't do without. The space at the end lets a case append
// optional ones.
const QByteArray kBox = "type=\"value\" editable=\"true\" left=\"1\" top=\"2\" width=\"3\" height=\"4\" ";

// The reference points into the template and holds only while that object lives. The document must
// have a field with an entry.
const TKokubanEntry& Entry(const TKokubanTmpl& t)
{
    return *t.GetField(0)->Entrys(0);
}

TEST(KokubanTmpl, ReadsTemplateDocuments)
{
    struct Case {
        const char* name;
        QByteArray xml;
        std::function<void(const TKokubanTmpl&)> check;
    };
    // The cases cover defaults, lenient conversions and which elements count. Children of a list
    // are read only when they are named "_"; others are passed over without an error.
    const Case cases[] = {
        {"version defaults to 1", Doc(""), [](const TKokubanTmpl& t) {
             EXPECT_EQ(t.TmplVersion(), 1);
             EXPECT_EQ(t.KokubanType(), 7);
             EXPECT_TRUE(t.SupportColors().IsEmpty());
             EXPECT_EQ(t.FieldCount(), 0);
             EXPECT_FALSE(t.MamezuExists());
         }},
        {"version and type convert leniently", Doc("", "version=\" 4 \" type=\"$10\""), [](const TKokubanTmpl& t) {
             // Blanks around a number are dropped.
             EXPECT_EQ(t.TmplVersion(), 4);
             // A leading $ marks hexadecimal, so $10 is 16.
             EXPECT_EQ(t.KokubanType(), 16);
         }},
        {"colours", Doc("<colors><_ type=\"WHITE\" foreground=\"f.png\" background=\"DEFAULT\"/>"
                        "<_ type=\"jetblack\" background=\"b.png\"/><_ type=\"green\" foreground=\"x\"/>"
                        "<_ foreground=\"y\"/><color type=\"yellow\"/></colors>"),
         [](const TKokubanTmpl& t) {
             // Colour names match in any case. A colour counts only if it has a background
             // attribute, though the foreground may be missing.
             EXPECT_TRUE(t.SupportColors().Contains(kcWhite));
             EXPECT_TRUE(t.SupportColors().Contains(kcJetBlack));
             // Green has a foreground but no background, so the whole entry is dropped and its
             // image URL stays empty below.
             EXPECT_FALSE(t.SupportColors().Contains(kcGreen));
             EXPECT_FALSE(t.SupportColors().Contains(kcYellow));
             EXPECT_EQ(t.FrontImageUrl(kcWhite), QStringLiteral("f.png"));
             // The background value DEFAULT, in any case, is stored as an empty URL.
             EXPECT_EQ(t.BackImageUrl(kcWhite), QString());
             EXPECT_EQ(t.FrontImageUrl(kcJetBlack), QString());
             EXPECT_EQ(t.BackImageUrl(kcJetBlack), QStringLiteral("b.png"));
             EXPECT_EQ(t.FrontImageUrl(kcGreen), QString());
         }},
        {"fields sorted by index, optional texts empty",
         Doc("<fields><_ index=\"2\" type=\"Comment\" fieldname=\"b\" fieldtitle=\"備考\" value=\"v\"/>"
             "<_ index=\"1\" type=\"whatever\" fieldname=\"a\"/><x index=\"0\" type=\"cals\" fieldname=\"z\"/></fields>"),
         [](const TKokubanTmpl& t) {
             // The element named x is skipped, or it would have come first with index 0.
             ASSERT_EQ(t.FieldCount(), 2);
             EXPECT_EQ(t.GetField(0)->FieldName(), QStringLiteral("a"));
             // An unknown type name is read as text, not refused.
             EXPECT_EQ(t.GetField(0)->FieldType(), kftText);
             EXPECT_EQ(t.GetField(0)->FieldTitle(), QString());
             EXPECT_EQ(t.GetField(0)->EntryCount(), 0);
             EXPECT_FALSE(t.GetField(0)->HasTitleEntry());
             // The stored index is the one from the document, 2, not the position 1 after sorting.
             EXPECT_EQ(t.GetField(1)->FieldIndex(), 2);
             EXPECT_EQ(t.GetField(1)->FieldType(), kftComment);
             EXPECT_EQ(t.GetField(1)->FieldTitle(), QStringLiteral("備考"));
             EXPECT_EQ(t.GetField(1)->FieldValue(), QStringLiteral("v"));
         }},
        {"entry defaults", OneEntry(kBox), [](const TKokubanTmpl& t) {
             const TKokubanEntry& e = Entry(t);
             EXPECT_EQ(e.EntryType(), ketValue);
             EXPECT_TRUE(e.Editable());
             EXPECT_EQ(e.Left(), 1);
             EXPECT_EQ(e.Top(), 2);
             EXPECT_EQ(e.Width(), 3);
             EXPECT_EQ(e.Height(), 4);
             // Absent size and line limits read as 0.
             EXPECT_EQ(e.MaxSize(), 0);
             EXPECT_FALSE(e.MlutiLine());
             EXPECT_EQ(e.MaxLines(), 0);
             EXPECT_EQ(e.HorzAlign(), khalLeft);
             EXPECT_EQ(e.VertAlign(), kvalCenter);  // absent: centre
             EXPECT_FALSE(e.AdjustWidthByDate());
             EXPECT_TRUE(t.GetField(0)->HasValueEntry());
         }},
        {"entry attributes", OneEntry(kBox + "maxsize=\"40\" multiline=\"1\" maxlines=\"3\" horzalign=\"Right\" "
                                             "vertalign=\"BOTTOM\" adjustwidthbydate=\"ture\""),
         [](const TKokubanTmpl& t) {
             const TKokubanEntry& e = Entry(t);
             EXPECT_EQ(e.MaxSize(), 40);
             // Booleans may be written as 1 or 0 as well as true or false.
             EXPECT_TRUE(e.MlutiLine());
             EXPECT_EQ(e.MaxLines(), 3);
             EXPECT_EQ(e.HorzAlign(), khalRight);
             EXPECT_EQ(e.VertAlign(), kvalBottom);
             // The spelling "ture" is accepted as true here.
             EXPECT_TRUE(e.AdjustWidthByDate());
         }},
        {"unknown alignments", OneEntry(kBox + "horzalign=\"middle\" vertalign=\"middle\" adjustwidthbydate=\"yes\""),
         [](const TKokubanTmpl& t) {
             EXPECT_EQ(Entry(t).HorzAlign(), khalLeft);
             EXPECT_EQ(Entry(t).VertAlign(), kvalTop);  // present but unknown: top
             // This attribute is lenient: "yes" simply means false, whereas the same word in
             // editable is an error.
             EXPECT_FALSE(Entry(t).AdjustWidthByDate());
         }},
        {"centre alignments", OneEntry(kBox + "horzalign=\"center\" vertalign=\"Center\" adjustwidthbydate=\"TRUE\""),
         [](const TKokubanTmpl& t) {
             EXPECT_EQ(Entry(t).HorzAlign(), khalCenter);
             EXPECT_EQ(Entry(t).VertAlign(), kvalCenter);
             EXPECT_TRUE(Entry(t).AdjustWidthByDate());
         }},
        {"titles before values", Doc("<fields><_ index=\"1\" type=\"text\" fieldname=\"f\"><entrys>"
                                     "<_ type=\"value\" editable=\"0\" left=\"1\" top=\"0\" width=\"0\" height=\"0\"/>"
                                     "<_ type=\"Title\" editable=\"false\" left=\"2\" top=\"0\" width=\"0\" height=\"0\"/>"
                                     "<other type=\"title\"/></entrys></_></fields>"),
         [](const TKokubanTmpl& t) {
             const TKokubanField& f = *t.GetField(0);
             // The element named other is skipped, although it lacks attributes that an entry must
             // have.
             ASSERT_EQ(f.EntryCount(), 2);
             EXPECT_EQ(f.Entrys(0)->EntryType(), ketTitle);
             // Left tells the two apart: the title was written second with 2, yet it comes first.
             EXPECT_EQ(f.Entrys(0)->Left(), 2);
             EXPECT_FALSE(f.Entrys(0)->Editable());
             EXPECT_EQ(f.Entrys(1)->EntryType(), ketValue);
             EXPECT_TRUE(f.HasTitleEntry());
             EXPECT_TRUE(f.HasValueEntry());
         }},
        {"mamezu", Doc("<mamezu left=\"5\" top=\"6\" width=\"7\" height=\"8\"/>"), [](const TKokubanTmpl& t) {
             // The mamezu box exists only if its element does; all four of its numbers are then
             // required.
             EXPECT_TRUE(t.MamezuExists());
             EXPECT_EQ(t.MamezuLeft(), 5);
             EXPECT_EQ(t.MamezuTop(), 6);
             EXPECT_EQ(t.MamezuWidth(), 7);
             EXPECT_EQ(t.MamezuHeight(), 8);
         }},
        {"other encoding", QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><t type=\"1\"><fields>"
                                      "<_ index=\"1\" type=\"text\" fieldname=\"f\" fieldtitle=\"\x8D\x48\x8E\x96\"/>"
                                      "</fields></t>"),
         [](const TKokubanTmpl& t) { EXPECT_EQ(t.GetField(0)->FieldTitle(), QStringLiteral("工事")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The parsed template is a temporary that lives until the end of this statement, so the
        // references taken inside check stay valid.
        c.check(Parse(c.xml));
    }
}

TEST(KokubanTmpl, RefusesBadDocuments)
{
    struct Case {
        const char* name;
        QByteArray xml;
        bool parseError;  // else a conversion error
    };
    // Malformed XML and entity declarations give a parse error. Well-formed documents with a
    // required attribute missing or not convertible give a cast error, and so does an optional
    // number that is present but unreadable.
    const Case cases[] = {
        {"not XML", "<template type=\"1\">", true},
        {"empty", "", true},
        {"entity declarations", "<!DOCTYPE t [<!ENTITY a \"aaaa\">]><t type=\"1\" version=\"&a;\"/>", true},
        {"no type", Doc("", "version=\"1\""), false},
        {"type not a number", Doc("", "type=\"abc\""), false},
        {"field without index", Doc("<fields><_ type=\"text\" fieldname=\"f\"/></fields>"), false},
        {"field without type", Doc("<fields><_ index=\"1\" fieldname=\"f\"/></fields>"), false},
        {"field without name", Doc("<fields><_ index=\"1\" type=\"text\"/></fields>"), false},
        {"entry without editable", OneEntry("type=\"value\" left=\"1\" top=\"2\" width=\"3\" height=\"4\""), false},
        {"entry editable not boolean", OneEntry("type=\"value\" editable=\"yes\" left=\"1\" top=\"2\" width=\"3\" height=\"4\""), false},
        {"entry without height", OneEntry("type=\"value\" editable=\"1\" left=\"1\" top=\"2\" width=\"3\""), false},
        {"entry without type", OneEntry("editable=\"1\" left=\"1\" top=\"2\" width=\"3\" height=\"4\""), false},
        {"entry maxsize not a number", OneEntry(kBox + "maxsize=\"x\""), false},
        {"mamezu incomplete", Doc("<mamezu left=\"5\" top=\"6\" width=\"7\"/>"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_THROW needs its exception type at compile time, so the flag selects between two
        // statements.
        if (c.parseError)
            EXPECT_THROW(Parse(c.xml), EXmlParseError);
        else
            EXPECT_THROW(Parse(c.xml), EVariantTypeCastError);
    }
}

TEST(KokubanTmpl, FieldTypeNames)
{
    // Upper-casing the written name before reading it back shows that case doesn't matter.
    const TKokubanFieldType types[] = {kftKoujiName, kftAlbumName, kftCompany, kftDate, kftText, kftComment, kftCals};
    for (TKokubanFieldType ft : types)
        EXPECT_EQ(TKokubanField::StrToFieldType(TKokubanField::FieldTypeToStr(ft).toUpper()), ft);
    EXPECT_EQ(TKokubanField::FieldTypeToStr(kftUnknow), QStringLiteral("unknown"));
    // The unknown type doesn't survive the round trip: it is written as "unknown" but read back as
    // text.
    EXPECT_EQ(TKokubanField::StrToFieldType(QStringLiteral("unknown")), kftText);
    EXPECT_EQ(TKokubanField::FieldTypeToStr(kftKoujiName), QStringLiteral("koujiName"));
}

TEST(KokubanTmpl, ReadsInstalledTemplatesOfBothApps)
{
    TTestTmplStore store;
    // These go into the general store; the next one goes into the store of the other application,
    // which has its own root and version.
    for (int type : {1, 5, 9, 101})
        store.Install(tatNormal, type);
    store.Install(tatDekigata, 2);
    EXPECT_TRUE(TKokubanTmpl::GetTmplsRootDir(tatNormal).endsWith(QStringLiteral("/KokubanTmpls2/3")));
    // With no application given, the general store is used.
    EXPECT_TRUE(TKokubanTmpl::GetTmplsRootDir(tatNone).endsWith(QStringLiteral("/KokubanTmpls2/3")));
    EXPECT_TRUE(TKokubanTmpl::GetTmplsRootDir(tatDekigata).endsWith(QStringLiteral("/DekigataTmpls/2")));

    const TKokubanTmpl general(tatNormal, 1, false);
    // The version comes from the document and the revision from the separate revision file, so the
    // two can differ, as they do for type 5 below.
    EXPECT_EQ(general.TmplVersion(), 3);
    EXPECT_EQ(general.TmplRevision(), 3);
    ASSERT_EQ(general.FieldCount(), 6);
    EXPECT_EQ(general.GetField(0)->FieldType(), kftKoujiName);
    EXPECT_EQ(general.GetField(0)->Entrys(0)->EntryType(), ketTitle);  // written after the value
    EXPECT_EQ(general.GetField(3)->FieldName(), QStringLiteral("KoujiComment"));
    // The white board names no background image of its own.
    EXPECT_EQ(general.BackImageUrl(kcWhite), QString());
    EXPECT_EQ(general.BackImageUrl(kcGreen), QStringLiteral("https://tmpl.example/1/black_background.png"));

    const TKokubanTmpl cals(tatNormal, 101, true);
    EXPECT_EQ(cals.GetField(1)->FieldType(), kftCals);
    EXPECT_EQ(cals.TmplRevision(), 7);

    const TKokubanTmpl mamezu(tatNormal, 5, false);
    EXPECT_TRUE(mamezu.MamezuExists());
    EXPECT_EQ(mamezu.MamezuWidth(), 300);
    EXPECT_EQ(mamezu.TmplVersion(), 1);
    // The line break makes the file more than digits, so it reads as 0 rather than 12.
    EXPECT_EQ(mamezu.TmplRevision(), 0);  // "12\n"
    EXPECT_TRUE(mamezu.SupportColors().Contains(kcGreen));
    EXPECT_EQ(mamezu.GetField(0)->FieldName(), QStringLiteral("KoujiName"));

    const TKokubanTmpl every(tatNormal, 9, false);  // Shift_JIS
    // Number, field types and Japanese texts must all come through the decoding from Shift_JIS.
    EXPECT_EQ(every.KokubanType(), 9);
    ASSERT_EQ(every.FieldCount(), 8);
    // Text appears twice, at positions 1 and 5; the other types appear once each.
    const TKokubanFieldType expected[] = {kftKoujiName, kftText, kftAlbumName, kftCompany,
                                          kftDate, kftText, kftComment, kftCals};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(every.GetField(i)->FieldType(), expected[i]) << i;
    // Half-width kana must not be turned into full-width ones.
    EXPECT_EQ(every.GetField(1)->FieldValue(), QStringLiteral("ｶﾅ入力"));
    EXPECT_EQ(every.GetField(2)->EntryCount(), 1);
    EXPECT_TRUE(every.GetField(4)->Entrys(0)->AdjustWidthByDate());
    EXPECT_FALSE(every.GetField(3)->Entrys(0)->AdjustWidthByDate());
    // This field holds a title and a value, in that order.
    EXPECT_EQ(every.GetField(5)->Entrys(0)->EntryType(), ketTitle);
    EXPECT_EQ(every.GetField(5)->Entrys(1)->VertAlign(), kvalTop);
    EXPECT_EQ(every.GetField(6)->Entrys(0)->HorzAlign(), khalCenter);
    EXPECT_EQ(every.GetField(6)->FieldValue(), QStringLiteral("既定の備考"));
    EXPECT_TRUE(every.SupportColors().Contains(kcJetBlack));
    EXPECT_FALSE(every.SupportColors().Contains(kcWhite));

    const TKokubanTmpl dekigata(tatDekigata, 2, false);
    // Type 2 is installed only for this application, so finding three fields shows that its own
    // store was read.
    EXPECT_EQ(dekigata.TargetAppType(), tatDekigata);
    EXPECT_EQ(dekigata.FieldCount(), 3);
    EXPECT_EQ(dekigata.TmplRevision(), 1);
}

TEST(KokubanTmpl, MissingInstalledTemplateIsEmpty)
{
    TTestTmplStore store;
    // A missing template isn't an error when looked up by type: the object has no fields but keeps
    // the number it was asked for.
    const TKokubanTmpl tmpl(tatNormal, 42, false);
    EXPECT_EQ(tmpl.FieldCount(), 0);
    EXPECT_EQ(tmpl.KokubanType(), 42);
    // An explicit file path has to exist, so here the constructor throws.
    EXPECT_THROW(TKokubanTmpl(tatNormal, store.FRoot.FilePath("none/template.xml")), EKokubanTmplError);
}

TEST(KokubanTmpl, StoreRootFollowsTheInstalledVersion)
{
    TTestDataRoot root;
    // With no version installed the path uses 0.
    EXPECT_TRUE(TKokubanTmpl::GetTmplsRootDir(tatNormal).endsWith(QStringLiteral("/KokubanTmpls2/0")));
    // Only this store's version changes; the general one still reads 0 two lines below.
    TTestTmplStore::SetVersion(QStringLiteral("DekigataTmpls"), 5);
    EXPECT_TRUE(TKokubanTmpl::GetTmplDir(tatDekigata, 12).endsWith(QStringLiteral("/DekigataTmpls/5/12")));
    EXPECT_TRUE(TKokubanTmpl::GetTmplFilePath(tatNormal, 3).endsWith(QStringLiteral("/KokubanTmpls2/0/3/template.xml")));
}

TEST(KokubanTmpl, ReadsFolderRevision)
{
    TTestDataRoot root;
    const QString dir = root.Path();
    struct Case {
        QByteArray content;
        int revision;
    };
    // Decimal digits only: no sign, blank, hexadecimal form or value beyond the integer range.
    const Case cases[] = {{"12", 12},   {"12\n", 0}, {"12\r\n", 0},      {"", 0},       {"abc", 0},
                          {"0", 0},     {"4", 4},     {"007", 7},         {"$A", 0},     {"0x10", 0},
                          {" +7", 0},   {"+7", 0},    {"-5", 0},          {" 7", 0},     {"2147483647", 2147483647},
                          {"2147483648", 0}, {"99999999999999999999", 0}, {"１２", 0}};
    // A missing file and unusable content give the same result, 0.
    EXPECT_EQ(TKokubanTmpl::ReadFolderRevision(dir), 0);  // no file
    for (const Case& c : cases) {
        SaveFileBytes(root.FilePath("revision"), c.content);
        // For example, 007 gives 7, and 2147483647 is the largest value accepted; one more gives
        // 0.
        EXPECT_EQ(TKokubanTmpl::ReadFolderRevision(dir), c.revision) << c.content.constData();
    }
}

TEST(KokubanTmpl, InitializedFolderFollowsTheRevision)
{
    TTestDataRoot root;
    // The fixed clock makes the date written to tmpl.ini predictable.
    TFakeClock clock(QDateTime(QDate(2026, 4, 1), QTime(9, 0)));
    const QString dir = root.Path();
    const QString ini = root.FilePath("tmpl.ini");
    EXPECT_FALSE(TKokubanTmpl::IsInitializedFolder(dir));  // no tmpl.ini

    SaveFileBytes(root.FilePath("revision"), "3");
    // The revision current at this moment is recorded, and later checks compare the file against
    // it.
    TKokubanTmpl::SetInitializedFolder(dir);
    const QString text = QString::fromUtf8(LoadFileBytes(ini));
    EXPECT_EQ(text, QStringLiteral("[initialize]\r\ninitialized=1\r\ndate=2026/04/01\r\nrevision=3\r\n"));
    EXPECT_TRUE(TKokubanTmpl::IsInitializedFolder(dir));

    // A second preparation updates the keys in place and keeps other lines.
    SaveFileBytes(ini, "[other]\r\nx=1\r\n[INITIALIZE]\r\nRevision = 1\r\nnote=kept\r\n[last]\r\n");
    // Section and key names match in any case. "Revision = 1" is rewritten where it stands, while
    // the two missing keys go to the end of the section, before [last].
    TKokubanTmpl::SetInitializedFolder(dir);
    EXPECT_EQ(QString::fromUtf8(LoadFileBytes(ini)),
              QStringLiteral("[other]\r\nx=1\r\n[INITIALIZE]\r\nrevision=3\r\nnote=kept\r\ninitialized=1\r\n"
                             "date=2026/04/01\r\n[last]\r\n"));
    EXPECT_TRUE(TKokubanTmpl::IsInitializedFolder(dir));

    // tmpl.ini still records 3, so the folder counts as unprepared until it is set up again.
    SaveFileBytes(root.FilePath("revision"), "4");  // a newer template arrived
    EXPECT_FALSE(TKokubanTmpl::IsInitializedFolder(dir));

    struct Case {
        QByteArray ini;
        bool initialized;
    };
    // The revision file holds 4 throughout. A folder counts as prepared only if initialized is the
    // integer 1 and the recorded revision equals 4; a missing key reads as 0 and so doesn't match.
    const Case cases[] = {
        {"[initialize]\r\ninitialized=1\r\nrevision=4\r\n", true},
        {"[initialize]\r\ninitialized=0\r\nrevision=4\r\n", false},
        {"[initialize]\r\ninitialized=true\r\nrevision=4\r\n", false},  // not an integer
        {"[initialize]\r\ninitialized=1\r\n", false},                   // revision 0
        {"[Initialize]\nInitialized = 1\nREVISION=4", true},
        {"[other]\r\ninitialized=1\r\nrevision=4\r\n", false},
        {"\xff\xfe garbage [[[", false},
    };
    for (const Case& c : cases) {
        SaveFileBytes(ini, c.ini);
        EXPECT_EQ(TKokubanTmpl::IsInitializedFolder(dir), c.initialized) << c.ini.constData();
    }
}

// Gives each test an installed template of type 1 with a full set of images, and an empty
// destination outside the store. Tests alter FSrc or FDest before they copy.
class KokubanTmplCopy : public ::testing::Test {
protected:
    void SetUp() override
    {
        FSrc = FStore.Install(tatNormal, 1);
        // The JPEG files are there to show that composites are left out of a copy. There is no
        // jetblack.png, so that colour starts out on its fallback.
        for (const char* name : {"web.png", "black.png", "white.png", "yellow.png", "black_background.png",
                                 "yellow_background.png", "black.jpg", "black_m.jpg", "black_s.jpg", "jetBlack_s.jpg"})
            Put(name, Qt::darkGreen);
        FDest = FStore.FRoot.FilePath("package/Tmpls");
    }
    void Put(const QString& name, const QColor& color)
    {
        // An existing file is replaced, which lets a test change an image or put a removed one
        // back.
        SaveFileBytes(QDir(FSrc).filePath(name), TTestTmplStore::DrawImage(color));
    }
    // Lists files only, by relative path, so empty and hidden folders don't show up. A destination
    // that doesn't exist gives an empty list.
    QStringList DestTree() const
    {
        QStringList files;
        QDirIterator it(FDest, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(FDest).relativeFilePath(it.next());
        // The order of a directory walk isn't fixed, so the names are sorted for comparison.
        files.sort();
        return files;
    }
    // Returns the message of a failed copy, or an empty string on success. Exceptions of another
    // type aren't caught and fail the test.
    QString CopyError()
    {
        try {
            TKokubanTmpl::CopyTmplsFile(tatNormal, 1, FDest);
        } catch (const EKokubanTmplError& e) {
            return e.message();
        }
        return QString();
    }

    TTestTmplStore FStore;
    QString FSrc;
    QString FDest;
};

TEST_F(KokubanTmplCopy, CopiesTheTemplateFolderWithFallbacks)
{
    TKokubanTmpl::CopyTmplsFile(tatNormal, 1, FDest);
    // The folders are the installed version, 3, and the template type, 1, as in the store.
    const QStringList expected = {"3/1/black.png",  "3/1/black_background.png",  "3/1/revision",
                                  "3/1/template.xml", "3/1/web.png", "3/1/white.png",
                                  "3/1/yellow.png", "3/1/yellow_background.png"};
    EXPECT_EQ(DestTree(), expected);  // no jetblack.png: black.png once more; no JPEG, no tmpl.ini
    EXPECT_EQ(LoadFileBytes(FDest + "/3/1/template.xml"), LoadFileBytes(FSrc + "/template.xml"));

    // Copies overwrite.
    Put("web.png", Qt::red);
    // The old content differs from the source, so the check below can tell an overwrite from a
    // skipped file.
    SaveFileBytes(FDest + "/3/1/revision", "old");
    TKokubanTmpl::CopyTmplsFile(tatNormal, 1, FDest);
    EXPECT_EQ(LoadFileBytes(FDest + "/3/1/web.png"), TTestTmplStore::DrawImage(Qt::red));
    EXPECT_EQ(LoadFileBytes(FDest + "/3/1/revision"), QByteArray("3"));
}

TEST_F(KokubanTmplCopy, OwnImagesWinOverFallbacks)
{
    // With its own foreground present, jet-black no longer relies on black.png.
    Put("jetblack.png", Qt::blue);
    // The revision file is optional: the copy succeeds without it and the target has none either.
    QFile::remove(FSrc + "/revision");
    TKokubanTmpl::CopyTmplsFile(tatNormal, 1, FDest);
    EXPECT_TRUE(DestTree().contains("3/1/jetblack.png"));
    EXPECT_FALSE(DestTree().contains("3/1/revision"));
}

TEST_F(KokubanTmplCopy, ReportsWhatIsMissing)
{
    QFile::remove(FSrc + "/web.png");
    EXPECT_EQ(CopyError(), QStringLiteral("web.png is not exists."));
    // A copy that failed half-way (template.xml and revision were there) leaves nothing.
    EXPECT_EQ(DestTree(), QStringList());
    // DestTree can't see folders or hidden entries, so this listing shows that no partial or
    // temporary folder stayed behind.
    EXPECT_EQ(QDir(FDest + "/3").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    Put("web.png", Qt::red);
    QFile::remove(FSrc + "/white.png");  // white and yellow fall back to white.png
    // Yellow must go as well, so that both colours depend on the missing white.png.
    QFile::remove(FSrc + "/yellow.png");
    EXPECT_EQ(CopyError(), QStringLiteral("white.png is not exists."));
    EXPECT_EQ(DestTree(), QStringList());
    // An earlier complete copy stays as it was.
    Put("white.png", Qt::white);
    // A complete copy has to be in place before the next failure can show that it is preserved.
    ASSERT_EQ(CopyError(), QString());
    const QStringList complete = DestTree();
    QFile::remove(FSrc + "/white.png");
    EXPECT_EQ(CopyError(), QStringLiteral("white.png is not exists."));
    EXPECT_EQ(DestTree(), complete);
    // The names alone wouldn't reveal a damaged file, so the content is compared too.
    EXPECT_EQ(LoadFileBytes(FDest + "/3/1/white.png"), TTestTmplStore::DrawImage(Qt::white));
    // White is restored so that black.png is the only file missing.
    Put("white.png", Qt::white);
    QFile::remove(FSrc + "/black.png");
    EXPECT_EQ(CopyError(), QStringLiteral("black.png is not exists."));
    QFile::remove(FSrc + "/template.xml");
    // black.png is still missing at this point, so the message shows that template.xml is checked
    // before the images.
    EXPECT_EQ(CopyError(), QStringLiteral("tmpl file is not exists."));
    QDir(FSrc).removeRecursively();
    // The folder itself is checked before anything in it.
    EXPECT_EQ(CopyError(), QStringLiteral("tmpl dir is not exists."));
}

TEST_F(KokubanTmplCopy, ReportsDestinationFailures)
{
    // A plain file stands where a parent folder is needed, so the destination can't be created.
    SaveFileBytes(FStore.FRoot.FilePath("blocked"), "a file");
    FDest = FStore.FRoot.FilePath("blocked/inside");
    EXPECT_EQ(CopyError(), QStringLiteral("can not create dest dir."));
    // What stood in the target's place is replaced whole.
    FDest = FStore.FRoot.FilePath("package");
    // Copying file by file into the old folder would fail on this name.
    QDir().mkpath(FDest + "/3/1/web.png");  // a folder where the file goes
    EXPECT_EQ(CopyError(), QString());
    EXPECT_TRUE(QFileInfo(FDest + "/3/1/web.png").isFile());
}

TEST_F(KokubanTmplCopy, MiddleImageAndThumbnail)
{
    // The JPEG names write jetBlack with a capital B, unlike the foreground jetblack.png; on file
    // systems that respect case the two must not be mixed.
    EXPECT_EQ(TKokubanTmpl::MiddleImageName(kcJetBlack), QStringLiteral("jetBlack_m.jpg"));
    EXPECT_EQ(TKokubanTmpl::CompositeImageName(kcYellow), QStringLiteral("yellow.jpg"));
    // Real JPEG data of 8 x 4 pixels, the size expected when it is loaded below.
    SaveFileBytes(FSrc + "/white_m.jpg", TTestTmplStore::DrawImage(Qt::white, "JPEG"));
    SaveFileBytes(FSrc + "/jetBlack_s.jpg", TTestTmplStore::DrawImage(Qt::black, "JPEG"));
    EXPECT_EQ(TKokubanTmpl::GetKokubanMiddleImage(tatNormal, 1, kcWhite).size(), QSize(8, 4));
    EXPECT_EQ(TKokubanTmpl::GetKokubanThumbsnail(tatNormal, 1, kcJetBlack).size(), QSize(8, 4));
    // No yellow_m.jpg exists, which gives a null image and no exception.
    EXPECT_TRUE(TKokubanTmpl::GetKokubanMiddleImage(tatNormal, 1, kcYellow).isNull());
    // The other application has no template 1 here, and a missing folder is treated like a missing
    // file.
    EXPECT_TRUE(TKokubanTmpl::GetKokubanThumbsnail(tatDekigata, 1, kcGreen).isNull());
    // A file that exists but can't be decoded is an error, so callers can tell it from an absent
    // one.
    SaveFileBytes(FSrc + "/yellow_s.jpg", "not a picture");
    EXPECT_THROW(TKokubanTmpl::GetKokubanThumbsnail(tatNormal, 1, kcYellow), EKokubanTmplError);
}

}  // namespace
