/*
 * Checks how a blackboard becomes a picture, first in parts and then as a whole. PlanKokubanEntry
 * settles text, box and height range of one template entry without painting, so those numbers are
 * compared exactly; DrawMamezuImage and KokubanInfoText are likewise called alone.
 * CreateKokubanPng then paints the full board, which is judged by sample pixels. The last test
 * joins both sides: the planned boxes mark where painted text may change the picture. Coordinates
 * in the expectations depend on the two templates of TPrintTmplStore.
 */
#include "blackboard/KokubanPngRenderer.h"

#include "PrintTmplStore.h"
#include "blackboard/MaxCountChecker.h"
#include "blackboard/PDFCreator.h"
#include "shell/Fonts.h"

#include <QPainter>
#include <QRegion>
#include <gtest/gtest.h>

namespace {

class KokubanPngRendererTest : public ::testing::Test {
protected:
    // Registered ahead of each test body, because the drawn text depends on the fonts available.
    void SetUp() override { RegisterFonts(); }

    // The plan of entry j of field i of the template.
    std::optional<TKokubanEntryPlan> Plan(const TKokubanDataItem& item, int i, int j, const QString& company = {},
                                          const QString& display = {})
    {
        // The template is loaded anew from the type of the item and is gone on return, so the plan
        // has to carry what it needs. The result is empty when the entry draws nothing. The date
        // is a fixed text, which keeps the plans equal from day to day.
        const TKokubanTmpl tmpl(tatNormal, item.KokubanType(), false);
        return PlanKokubanEntry(item, *tmpl.GetField(i), *tmpl.GetField(i)->Entrys(j),
                                item.KokubanType() == TPrintTmplStore::Landscape, company, display,
                                QStringLiteral("2026/04/01"));
    }

    // Encodes in memory. Despite the name, format may select another encoding; one test asks for
    // JPEG.
    static QByteArray PngOf(const QImage& image, const char* format = "PNG")
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, format);
        return bytes;
    }

    // Whether any pixel of the rectangle satisfies pred.
    template <typename Pred>
    static bool AnyPixel(const QImage& image, const QRect& rect, Pred pred)
    {
        // QRect's bottom() and right() are the last pixels inside, hence <=. The rectangle must
        // lie within the image; an empty one gives false.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                if (pred(image.pixelColor(x, y)))
                    return true;
        return false;
    }

    TPrintTmplStore FStore;
    // Stands on the same day that Plan passes as its date text.
    TFakeClock FClock{QDateTime(QDate(2026, 4, 1), QTime(10, 0))};
};

}  // namespace

TEST_F(KokubanPngRendererTest, EntryTextsAndBoxes)
{
    auto item = TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事A"),
                                      QStringLiteral("No.1\tB"));

    // Field indexes in these templates: 0 construction name, 1 text field, 2 remarks, 3 date, 4
    // company. In fields 0 and 1, entry 0 is the title and entry 1 the value.
    const auto title = Plan(*item, 0, 0);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->Text, QStringLiteral("工事名"));
    // Left edge 10 and width 90 become 13 and 90 - 6 = 84.
    EXPECT_EQ(title->Box, QRect(13, 10, 84, 40));  // 3 px off each side
    EXPECT_EQ(std::make_pair(title->Largest, title->Smallest), std::make_pair(58, 19));

    EXPECT_EQ(Plan(*item, 0, 1)->Text, QStringLiteral("工事A"));
    // A display name, when given, replaces the name stored in the item.
    EXPECT_EQ(Plan(*item, 0, 1, {}, QStringLiteral("表示名"))->Text, QStringLiteral("表示名"));
    EXPECT_EQ(Plan(*item, 1, 1)->Text, QStringLiteral("No.1 B"));  // tabs become spaces

    const auto date = Plan(*item, 3, 0);
    EXPECT_EQ(date->Text, QStringLiteral("2026/04/01"));
    EXPECT_TRUE(date->DateInsets);
    EXPECT_FALSE(title->DateInsets);

    EXPECT_FALSE(Plan(*item, 4, 0));  // no company name: nothing drawn
    // The company name reaches the plan as an argument; the item does not supply it.
    const auto company = Plan(*item, 4, 0, QStringLiteral("株式会社X"));
    EXPECT_EQ(company->Text, QStringLiteral("株式会社X"));
    EXPECT_EQ(company->Box, QRect(163, 250, 174, 30));  // 80 px wider: the entry adjusts to the date
    EXPECT_EQ(std::make_pair(company->Largest, company->Smallest), std::make_pair(32, 19));

    // Emptying a value removes the plan of that one entry, not of the whole field.
    item->SetValue(QStringLiteral("locate"), QString());
    EXPECT_FALSE(Plan(*item, 1, 1));
    EXPECT_EQ(Plan(*item, 1, 0)->Text, QStringLiteral("測点"));  // the title still is

    auto portrait = TPrintTmplStore::Item(TPrintTmplStore::Portrait, kcGreen, QStringLiteral("工事A"));
    const auto pCompany = Plan(*portrait, 4, 0, QStringLiteral("株式会社X"));
    // The height range depends on the orientation as well as on the entry: the company has 32 to
    // 19 in landscape and 36 to 21 here, and the name's title starts from 65 instead of 58.
    EXPECT_EQ(std::make_pair(pCompany->Largest, pCompany->Smallest), std::make_pair(36, 21));
    EXPECT_EQ(Plan(*portrait, 0, 0)->Largest, 65);
}

TEST_F(KokubanPngRendererTest, RemarksBoxAndHeightFollowTheSizeAndOrientation)
{
    // The box shrinks for some sizes only. In landscape, small is moved in from (13, 110) to (18,
    // 114) and loses 9 by 8 px, while middle and big keep the full box. In portrait it is middle
    // that shrinks, to 269 by 92, and large that keeps 274 by 100.
    struct Case {
        int type;
        TKokubanFontSizeType size;
        QRect box;
        int height;
    } cases[] = {
        {TPrintTmplStore::Landscape, kfstSmall, QRect(18, 114, 215, 92), 30},
        {TPrintTmplStore::Landscape, kfstMiddle, QRect(13, 110, 224, 100), 43},
        {TPrintTmplStore::Landscape, kfstBig, QRect(13, 110, 224, 100), 123},
        {TPrintTmplStore::Portrait, kfstMiddle, QRect(16, 114, 269, 92), 48},
        {TPrintTmplStore::Portrait, kfstLarge, QRect(13, 110, 274, 100), 71},
    };
    for (const Case& c : cases) {
        auto item = TPrintTmplStore::Item(c.type, kcGreen, QStringLiteral("工事"));
        item->SetValue(QStringLiteral("KoujiComment"), QStringLiteral("備考"));
        item->SetKokubanFontSizeType(c.size);
        // Alignment is stored on the remarks' data item and must arrive in the plan unchanged.
        item->GetDataItem(QStringLiteral("KoujiComment"))->SetValueHAlign(khalRight);
        item->GetDataItem(QStringLiteral("KoujiComment"))->SetValueVAlign(kvalBottom);
        const auto plan = Plan(*item, 2, 0);
        // An assertion, not an expectation: the lines below follow the optional, which must not be
        // empty.
        ASSERT_TRUE(plan);
        // Remarks do not search a range like the other texts; the one height for the chosen size
        // is expected in Largest.
        EXPECT_TRUE(plan->Fixed);
        EXPECT_EQ(plan->Box, c.box) << c.type << " " << c.size;
        EXPECT_EQ(plan->Largest, c.height) << c.type << " " << c.size;
        EXPECT_EQ(std::make_pair(plan->HorzAlign, plan->VertAlign), std::make_pair(khalRight, kvalBottom));
    }
}

TEST_F(KokubanPngRendererTest, InfoTextListsTheFields)
{
    auto item = TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事"),
                                      QStringLiteral("No.1\x08"));
    item->SetTitle(QStringLiteral("locate"), QStringLiteral("測\x08点"));
    // The control characters vanish from title and value. The construction name is not listed, and
    // the empty remarks add no line.
    EXPECT_EQ(KokubanInfoText(*item), QStringLiteral("測点：No.1\r\n"));
    item->SetValue(QStringLiteral("KoujiComment"), QStringLiteral("備考\U00020BB7"));
    // Remarks have no title and are set off by an empty line before and after. The last character
    // is a surrogate pair in UTF-16, so removing control characters must not split it.
    EXPECT_EQ(KokubanInfoText(*item), QStringLiteral("測点：No.1\r\n\r\n備考\U00020BB7\r\n\r\n"));

    TKokubanDataItem asBuilt(tatDekigata);
    asBuilt.SetStationName(QStringLiteral("No.3"));
    asBuilt.SetExamPointSymbol(QStringLiteral("A"));
    asBuilt.SetMeasurementPlan(QStringLiteral("1.50"));
    // This kind of item has its own captions and a plain " : " in place of the full-width colon.
    EXPECT_EQ(KokubanInfoText(asBuilt), QStringLiteral("測点名 : No.3\r\n検測点名 : A\r\n設計値 : 1.50\r\n"));
}

TEST_F(KokubanPngRendererTest, DrawMamezuImageFitsAtTheRightEdge)
{
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString png = FStore.FRoot.FilePath(QStringLiteral("図.PNG"));
    // JPEG data under a foreign extension: the format has to be recognised from the content.
    const QString jpegAsDat = FStore.FRoot.FilePath(QStringLiteral("図.dat"));
    WriteTestFile(png, PngOf(red));
    WriteTestFile(jpegAsDat, PngOf(red, "JPEG"));

    QImage canvas(400, 300, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    const QRect area(250, 110, 140, 100);
    // 112 x 72 less the margins; 200 x 100 fits as 112 x 56, 14 px from the right edge.
    EXPECT_EQ(DrawMamezuImage(painter, area, png), QRect(264, 132, 112, 56));
    EXPECT_EQ(DrawMamezuImage(painter, area, jpegAsDat), QRect(264, 132, 112, 56));
    // A missing file draws nothing and returns a null rectangle.
    EXPECT_EQ(DrawMamezuImage(painter, area, FStore.FRoot.FilePath(QStringLiteral("none.png"))), QRect());
    // Margins of 14 px on both sides use up the whole width of 28, so no room is left to draw in.
    EXPECT_EQ(DrawMamezuImage(painter, QRect(0, 0, 28, 100), png), QRect());
    // Painting has to end before the pixels are examined.
    painter.end();
    // The JPEG was drawn over the PNG at this spot, so red is tested with some tolerance for its
    // lossy colours.
    EXPECT_GT(canvas.pixelColor(320, 160).red(), 240);
    EXPECT_LT(canvas.pixelColor(320, 160).green(), 20);
    // Inside the area but above the image, which starts at y = 132: the leftover strip is not
    // filled.
    EXPECT_EQ(canvas.pixelColor(320, 125), QColor(Qt::white));
}

TEST_F(KokubanPngRendererTest, RendersTheBoardWithItsImageAndTexts)
{
    QImage red(200, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    const QString image = FStore.FRoot.FilePath(QStringLiteral("paste.png"));
    WriteTestFile(image, PngOf(red));
    // Thresholds instead of exact colours, because smoothed glyph edges and scaled images contain
    // blended pixels.
    const auto isRed = [](const QColor& c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; };
    const auto isLight = [](const QColor& c) { return c.lightness() > 200; };
    const auto isDark = [](const QColor& c) { return c.lightness() < 60; };
    // Box of the name's value, already 3 px in from the left and right edges of its entry.
    const QRect nameBox(103, 10, 284, 40);

    auto green = TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcGreen, QStringLiteral("工事名称"));
    green->ExternalImageData().SetFilePath(image);
    const QImage g = TPDFCreator::CreateKokubanPng(*green, QString(), false, QString());
    EXPECT_EQ(g.format(), QImage::Format_RGB888);
    EXPECT_EQ(g.size(), QSize(400, 300));
    // The same point as in the image test above, well inside the pasted picture.
    EXPECT_TRUE(isRed(g.pixelColor(320, 160)));
    // A spot just under the company box, which ends at y = 279, so no text can cover it and the
    // background colour must match exactly.
    EXPECT_EQ(g.pixelColor(200, 280), TPrintTmplStore::BackColor(kcGreen));
    EXPECT_EQ(g.pixelColor(200, 1), QColor(Qt::magenta));  // the foreground over it
    EXPECT_TRUE(AnyPixel(g, nameBox, isLight));          // white text on green

    auto white = TPrintTmplStore::Item(TPrintTmplStore::Landscape, kcWhite, QStringLiteral("工事名称"));
    const QImage w = TPDFCreator::CreateKokubanPng(*white, QString(), false, QString());
    EXPECT_TRUE(AnyPixel(w, nameBox, isDark));  // black text on white
    // This item was given no file, so an absence of red shows that the red on the green board came
    // from the image.
    EXPECT_FALSE(AnyPixel(w, QRect(250, 110, 140, 100), isRed));

    // No small-diagram box in the template: no image, whatever the item holds.
    auto portrait = TPrintTmplStore::Item(TPrintTmplStore::Portrait, kcGreen, QStringLiteral("工事"));
    portrait->ExternalImageData().SetFilePath(image);
    const QImage p = TPDFCreator::CreateKokubanPng(*portrait, QString(), false, QString());
    EXPECT_EQ(p.size(), QSize(300, 400));
    EXPECT_FALSE(AnyPixel(p, p.rect(), isRed));
}

// Every text at its limit (2,000 characters of remarks in each size, 400 in the other
// fields, with spaces and without) stays inside its own box: the picture differs from the
// board without those texts only inside the boxes of the entries that draw them.
TEST_F(KokubanPngRendererTest, TextsAtTheirLimitsStayInTheirBoxes)
{
    const QString words = QStringLiteral("床掘り 埋戻し 基礎砕石 Con打設 ");
    // Whole phrases are appended until the limit is reached or passed; left() then cuts to exactly
    // the limit.
    QString spaced;
    while (spaced.size() < TMaxCountChecker::MaxCommentCount)
        spaced += words;
    // The second text has no space anywhere, so its lines can break only between characters.
    const QString remarks[] = {spaced.left(TMaxCountChecker::MaxCommentCount),
                               QString(TMaxCountChecker::MaxCommentCount, QChar(u'備'))};
    for (int type : {TPrintTmplStore::Landscape, TPrintTmplStore::Portrait}) {
        for (const QString& text : remarks) {
            for (TKokubanFontSizeType size : {kfstSmall, kfstMiddle, kfstLarge, kfstBig}) {
                SCOPED_TRACE(testing::Message() << type << " " << size << " " << text.left(4).toStdString());
                // The reference board shares type, colour and font size with the full one, so the
                // texts account for the differences between the pictures.
                auto bare = TPrintTmplStore::Item(type, kcGreen, QString());
                bare->SetKokubanFontSizeType(size);
                auto full = TPrintTmplStore::Item(type, kcGreen, text.left(TMaxCountChecker::MaxFieldCount),
                                                  text.left(TMaxCountChecker::MaxFieldCount));
                full->SetKokubanFontSizeType(size);
                full->SetValue(QStringLiteral("KoujiComment"), text);
                const QImage without = TPDFCreator::CreateKokubanPng(*bare, QString(), false, QString());
                const QImage with = TPDFCreator::CreateKokubanPng(*full, QString(), false, QString());
                // The pixel loops use one size for both pictures, so unequal sizes must stop the
                // test here.
                ASSERT_EQ(with.size(), without.size());

                // The boxes of the entries these texts go into (the name's title and
                // value, the text field's title and value, the remarks).
                QRegion boxes;
                // Pairs of field index and number of entries. An entry without a plan draws
                // nothing and adds no box. Date and company are left out, as they are the same on
                // both boards.
                for (const auto& [field, entries] : {std::pair{0, 2}, std::pair{1, 2}, std::pair{2, 1}})
                    for (int j = 0; j < entries; ++j)
                        if (const auto plan = Plan(*full, field, j))
                            boxes += plan->Box;
                int outside = 0;
                for (int y = 0; y < with.height(); ++y)
                    for (int x = 0; x < with.width(); ++x)
                        outside += with.pixel(x, y) != without.pixel(x, y) && !boxes.contains(QPoint(x, y));
                EXPECT_EQ(outside, 0);
                const QRect remarksBox = Plan(*full, 2, 0)->Box;
                // Guards the check above, which would also pass if no text were drawn: light text
                // must be present in the remarks box.
                EXPECT_TRUE(AnyPixel(with, remarksBox, [](const QColor& c) { return c.lightness() > 200; }));
            }
        }
    }
}
