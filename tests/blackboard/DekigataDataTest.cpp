/*
 * Feeds small JSON texts to TDekigataData and checks what it makes of them. Document parses a text
 * and LoadFromJson fills the object; Describe and Flags then fold the stations and the four blank
 * or duplicate checks into short strings, so a table row can state its whole expected result. The
 * later tests cover large ids, the choice of the structure drawing and what ClearData resets.
 */
#include "blackboard/DekigataData.h"

#include "shell/Json.h"
#include "support/TestEnv.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A text that does not parse is recorded as a failure and replaced by an empty value, so the test
// goes on. ASSERT_TRUE is no option here, as it cannot be used in a function that returns a value.
TJson Document(const char* text)
{
    const std::optional<TJson> json = ParseJson(QByteArray(text));
    EXPECT_TRUE(json.has_value()) << text;
    return json.value_or(TJson());
}

// "id:name{symbol=plan,...}" per station in listing order; "*" marks dummy measurements.
QString Describe(const TDekigataData& data)
{
    QStringList stations;
    for (const TStationItem* s : data.StationItems()) {
        QStringList ms;
        for (const TMeasurementItem* m : s->GetMeasurements())
            ms << m->ExamSymbol() + QLatin1Char('=') + QString::number(m->Plan());
        // The id is filled in first and the three texts together in one call, so a percent sign
        // inside a name is not taken for a placeholder.
        stations << QStringLiteral("%1:%2%3{%4}")
                        .arg(s->StationId())
                        .arg(s->StationName(), s->IsDummyMeasurements() ? QStringLiteral("*") : QString(),
                             ms.join(QLatin1Char(',')));
    }
    return stations.join(QLatin1Char(' '));
}

// b: blank symbol, d: duplicate symbol, B: blank station name, D: duplicate station name.
QString Flags(const TDekigataData& data)
{
    // Letters are added in the fixed order b, d, B, D, which the expected strings have to follow.
    QString f;
    if (data.HasBlankSymbolData())
        f += QLatin1Char('b');
    if (data.HasDuplicateSymbolData())
        f += QLatin1Char('d');
    if (data.HasBlankStationName())
        f += QLatin1Char('B');
    if (data.HasDuplicateStationName())
        f += QLatin1Char('D');
    return f;
}

TEST(DekigataData, ReadsStationsExamPointsAndMeasurements)
{
    // Two rows deserve a trace. With repeated ids, the second station 1 is dropped along with its
    // name B, so station 2 is the only B left and no D is raised; the same goes for symbol H. With
    // wrong types, examId "3" reads as 0 and symbol 7 as empty text, so the measurement for exam 0
    // finds that point, its plan "4" reads as 0, and the result is "=0" with flag b.
    const struct {
        const char* name;
        const char* json;
        // Stations come in code unit order of their names: the space of " A " precedes B, B
        // precedes b, and the ideographic space comes last. Measurements keep their array order.
        // Dummies show up just where stations and measurements are both absent; a listed station
        // without measurements stays empty, as in 2:B{}.
        const char* stations;
        // The unnamed station that stands in when no stations are listed does not count as a blank
        // name, so those rows have no B.
        const char* flags;
    } cases[] = {
        {"without stationPoints one unnamed station takes every station id, in array order",
         R"({"examPoints":[{"examId":1,"symbol":"W"},{"examId":2,"symbol":"H"}],
             "measurements":[{"stationId":7,"examId":2,"plan":3},{"stationId":99,"examId":1,"plan":1.5},
                             {"stationId":1,"examId":5,"plan":9}]})",
         "0:{H=3,W=1.5}", ""},
        {"without stations and measurements: one dummy measurement per exam point",
         R"({"examPoints":[{"examId":2,"symbol":"H"},{"examId":1,"symbol":"W"}]})", "0:*{H=0,W=0}", ""},
        {"nothing at all: the unnamed station without measurements", R"({})", "0:{}", ""},
        {"unknown station and exam ids are dropped",
         R"({"stationPoints":[{"stationId":1,"stationName":"No.1"}],
             "examPoints":[{"examId":1,"symbol":"W"}],
             "measurements":[{"stationId":2,"examId":1,"plan":5},{"stationId":1,"examId":9,"plan":6},
                             {"stationId":1,"examId":1,"plan":1}]})",
         "1:No.1{W=1}", ""},
        {"a repeated id is ignored and takes no part in the duplicate checks",
         R"({"stationPoints":[{"stationId":1,"stationName":"A"},{"stationId":1,"stationName":"B"},
                              {"stationId":2,"stationName":"B"}],
             "examPoints":[{"examId":1,"symbol":"W"},{"examId":1,"symbol":"H"},{"examId":2,"symbol":"H"}],
             "measurements":[{"stationId":1,"examId":1,"plan":1}]})",
         "1:A{W=1} 2:B{}", ""},
        {"one letter between ideographic spaces or spaces is no blank; case differs is no duplicate",
         "{\"stationPoints\":[{\"stationId\":1,\"stationName\":\"\u3000A\u3000\"},"
         "{\"stationId\":2,\"stationName\":\" A \"},{\"stationId\":3,\"stationName\":\"b\"},"
         "{\"stationId\":4,\"stationName\":\"B\"}],"
         "\"examPoints\":[{\"examId\":1,\"symbol\":\"\u3000w\"},{\"examId\":2,\"symbol\":\"W\"}]}",
         "2: A {} 4:B{} 3:b{} 1:\u3000A\u3000{}", ""},
        {"ideographic space and space only are blank; blanks are no duplicates",
         "{\"stationPoints\":[{\"stationId\":1,\"stationName\":\"\u3000 \"},{\"stationId\":2,\"stationName\":\"\"},"
         "{\"stationId\":3,\"stationName\":\"A\"},{\"stationId\":4,\"stationName\":\"A\"}],"
         "\"examPoints\":[{\"examId\":1,\"symbol\":\"\\t\u3000\"},{\"examId\":2},"
         "{\"examId\":3,\"symbol\":\"W\"},{\"examId\":4,\"symbol\":\"W\"}]}",
         "2:{} 3:A{} 4:A{} 1:\u3000 {}", "bdBD"},
        {"ordinal name order, the same name in the order of the array",
         R"({"stationPoints":[{"stationId":1,"stationName":"a"},{"stationId":9,"stationName":"X"},
                              {"stationId":2,"stationName":"B"},{"stationId":4,"stationName":"X"},
                              {"stationId":3,"stationName":""}]})",
         "3:{} 2:B{} 9:X{} 4:X{} 1:a{}", "BD"},
        {"wrong types read as defaults; elements that are no objects are skipped",
         R"({"stationPoints":{"stationId":1},"examPoints":[1,"x",{"examId":"3","symbol":7},{"examId":2.5,"symbol":"W"}],
             "measurements":[[],{"examId":0,"plan":"4","timeStamp":5}]})",
         "0:{=0}", "b"},
    };
    for (const auto& c : cases) {
        // A new object for each row, so no station or flag carries over from the row before.
        TDekigataData data;
        data.LoadFromJson(Document(c.json));
        EXPECT_EQ(Describe(data), QString::fromUtf8(c.stations)) << c.name;
        EXPECT_EQ(Flags(data), QString::fromLatin1(c.flags)) << c.name;
    }
}

TEST(DekigataData, KeepsIdsAbove2Pow53Exactly)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; it would round to the other id,
    // 9007199254740992. The two stations would then share an id and the second would be ignored as
    // a repeat. The measurements would be mixed up in the same way. The dekigataID is the largest
    // signed 64-bit value.
    TDekigataData data;
    data.LoadFromJson(Document(R"({"dekigataID":9223372036854775807,"documentId":7,
        "stationPoints":[{"stationId":9007199254740993,"stationName":"odd"},
                         {"stationId":9007199254740992,"stationName":"even"}],
        "examPoints":[{"examId":9007199254740993,"symbol":"W"},{"examId":9007199254740992,"symbol":"H"}],
        "measurements":[{"stationId":9007199254740993,"examId":9007199254740993,"plan":1},
                        {"stationId":9007199254740992,"examId":9007199254740992,"plan":2}]})"));
    EXPECT_EQ(data.DekigataId(), Q_INT64_C(9223372036854775807));
    EXPECT_EQ(data.DocumentId(), 7);
    // Station "even" comes first because of its name, although it is second in the array.
    EXPECT_EQ(Describe(data), QStringLiteral("9007199254740992:even{H=2} 9007199254740993:odd{W=1}"));
    // Exam points are not sorted, so the first of the array is still in front.
    EXPECT_EQ(data.ExamItems().front()->ExamId(), Q_INT64_C(9007199254740993));
}

TEST(DekigataData, StructureDrawingIsTheFirstUsablePngFilePathMember)
{
    const struct {
        // A member counts when its name starts with filePath in exactly that case and its value is
        // a string ending in .png in any case. The first usable one in document order wins, so
        // filePathZ beats filePathA.
        const char* structure;
        // The expected path has forward slashes and its dot segments resolved; empty means no
        // drawing. For a\.\..\b\x.png the ".." only leaves a, which gives b/x.png. In
        // a\..\..\x.png the second ".." climbs above the data folder, so that path is passed over.
        const char* mamezu;
    } cases[] = {
        // Document order, not name order; wrong types and other names are passed over.
        {R"({"filePathZ":"z.png","filePathA":"a.png"})", "z.png"},
        {R"({"drawing":"d.png","filePath1":5,"filePath2":null,"filePath3":"c.jpg","filePath4":"sub\\e.PNG"})",
         "sub/e.PNG"},
        {R"({"FilePath":"a.png","filepath":"b.png"})", ""},
        {R"({"filePath":"a.png.txt"})", ""},
        {R"({"filePath":"dir.png\\"})", ""},
        // A path that would leave the data folder gives no drawing, unless a later one is usable.
        {R"({"filePath1":"..\\..\\etc\\x.png","filePath2":"/tmp/x.png","filePath3":"C:\\x.png",
             "filePath4":"a\\..\\..\\x.png"})",
         ""},
        {R"({"filePath1":"\\\\server\\share\\x.png","filePath2":"a\\.\\..\\b\\x.png"})", "b/x.png"},
        {R"(["filePath.png"])", ""},
    };
    for (const auto& c : cases) {
        TDekigataData data;
        // Each row is only the value of the structure member and is wrapped into a full document
        // here. The joined string lives until the end of the statement, so c_str() stays valid
        // while Document reads it.
        data.LoadFromJson(Document((std::string(R"({"structure":)") + c.structure + "}").c_str()));
        EXPECT_EQ(data.MamezuPath(), QString::fromUtf8(c.mamezu)) << c.structure;
    }
}

TEST(DekigataData, ClearDataKeepsTheMergeDocumentId)
{
    TDekigataData data;
    // Set before loading, so the value has to survive LoadFromJson as well as ClearData.
    data.SetMergeDocumentId(12);
    // The blank station name and the drawing path are there so that ClearData has a raised flag
    // and a path to reset.
    data.LoadFromJson(Document(R"({"documentName":"出来形","contractor":"請負","division1":"工","division2":"種",
        "documentId":3,"stationPoints":[{"stationId":1,"stationName":""}],"structure":{"filePath":"m.png"}})"));
    EXPECT_EQ(data.Documentname(), QStringLiteral("出来形"));
    EXPECT_EQ(data.Contractor(), QStringLiteral("請負"));
    EXPECT_TRUE(data.HasBlankStationName());
    data.ClearData();
    EXPECT_TRUE(data.StationItems().empty());
    EXPECT_EQ(data.Documentname(), QString());
    EXPECT_EQ(data.MamezuPath(), QString());
    EXPECT_EQ(data.DocumentId(), 0);
    // The blank and duplicate results are reset with the stations, not left over from the last
    // load.
    EXPECT_FALSE(data.HasBlankStationName());
    EXPECT_EQ(data.MergeDocumentId(), 12);
}

}  // namespace
