/*
 * Pins down the exact bytes and results of the JSON layer around nlohmann's value type. Text goes
 * through the ParseJson family into a TJson tree, the getters and the checked number conversions
 * read that tree, and ToJsonBytes turns it back into compact ASCII, so many tests compare the
 * written bytes with the text that was read. Bad content comes back as an empty optional, with a
 * reason where an error string is passed, while files that cannot be created, are not regular or
 * are too large raise EFileStreamError. Read options keep repeated names or the spelling of
 * numbers, which the default reading gives up. The tests share no state; those that touch the disk
 * make their own data root.
 */
#include "shell/Json.h"

#include "platform/Exception.h"
#include "support/TestEnv.h"

#include <QBuffer>
#include <QFile>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

// From C++20 a u8 literal consists of char8_t, which does not convert to const char* by itself.
// The bytes are copied up to the terminating zero, so a text with an embedded zero would be cut
// there.
QByteArray Utf8(const char8_t* text)
{
    return QByteArray(reinterpret_cast<const char*>(text));
}

// Each text is written, compared byte for byte and read back, so an escape has to be both the
// expected one and reversible.
TEST(JsonWriter, WritesExactCompactAsciiBytes)
{
    struct Case {
        const char* label;
        QString text;
        QByteArray expected;
    };
    // Raw literals hold the escapes as they appear in the output. The 0x7F case needs an ordinary
    // literal, because that byte is written as it is while 0x80 becomes an escape. A character
    // outside the BMP becomes two surrogates: U+1F600 minus 0x10000 is 0xF600, whose upper ten
    // bits give D83D and lower ten DE00.
    const Case cases[] = {
        {"japanese", QString::fromUtf8(Utf8(u8"工事黒板")), R"("\u5DE5\u4E8B\u9ED2\u677F")"},
        {"short escapes", QStringLiteral("\b\t\n\f\r"), R"("\b\t\n\f\r")"},
        {"other controls", QString(QChar(0)) + QChar(1) + QChar(0x1F), R"("\u0000\u0001\u001F")"},
        {"quote and backslash", QStringLiteral("a\"b\\c"), R"("a\"b\\c")"},
        {"slash and printable ASCII", QStringLiteral("C:/x y~"), R"("C:/x y~")"},
        {"127 stays, 128 and above escaped", QString(QChar(0x7F)) + QChar(0x80) + QChar(0xE9), "\"\x7F\\u0080\\u00E9\""},
        {"outside the BMP", QString::fromUtf8(Utf8(u8"a😀b")), R"("a\uD83D\uDE00b")"},
        {"full-width space", QString(QChar(0x3000)), R"("\u3000")"},
    };
    for (const Case& c : cases) {
        const TJson value = c.text;
        const QByteArray bytes = ToJsonBytes(value);
        EXPECT_EQ(bytes, c.expected) << c.label;
        const auto back = ParseJson(bytes);
        // An empty optional must not be dereferenced below, so this ends the whole test rather
        // than only this case.
        ASSERT_TRUE(back) << c.label;
        EXPECT_EQ(back->get<QString>(), c.text) << c.label;
    }
}

TEST(JsonWriter, KeepsInsertionOrderAndWritesEveryKind)
{
    TJson obj = TJson::object();
    obj["zeta"] = 1;
    obj["alpha"] = QStringLiteral("名");
    // The two signed limits and the unsigned one need both of nlohmann's integer kinds; going
    // through a double would change their last digits.
    obj["max"] = std::numeric_limits<qint64>::max();
    obj["min"] = std::numeric_limits<qint64>::min();
    obj["umax"] = std::numeric_limits<quint64>::max();
    obj["half"] = 1.5;
    obj["flags"] = TJson::array({true, false, nullptr});
    obj["empty"] = TJson::object();
    obj["none"] = TJson::array();
    // Names follow the same escaping as values: Cyrillic letters become escapes, the line break a
    // short escape, and the slash stays.
    obj["ключ/\n"] = 0;
    const QByteArray expected =
        R"({"zeta":1,"alpha":"\u540D","max":9223372036854775807,"min":-9223372036854775808,)"
        R"("umax":18446744073709551615,"half":1.5,"flags":[true,false,null],"empty":{},"none":[],)"
        R"("\u043A\u043B\u044E\u0447/\n":0})";
    EXPECT_EQ(ToJsonBytes(obj), expected);
    EXPECT_EQ(ToJsonText(obj), QString::fromLatin1(expected));
    const auto back = ParseJsonObject(expected);
    ASSERT_TRUE(back);
    // nlohmann compares numbers by value, so the signed 1 set here equals a 1 that the reader
    // stored as unsigned.
    EXPECT_EQ(*back, obj);
    // Sorted names would put "alpha" first; "zeta" shows that the order of the text survives
    // reading.
    EXPECT_EQ(back->begin().key(), "zeta");
}

TEST(JsonWriter, BrokenUtf8InAStringBecomesReplacementCharacter)
{
    // The literal is split because a hex escape takes all hex digits that follow: "\xFFb" would be
    // read as one number. The byte 0xFF occurs nowhere in valid UTF-8, and a std::string carries
    // it into the tree without a QString replacing it first.
    const TJson value = std::string("a\xFF" "b");
    EXPECT_EQ(ToJsonBytes(value), QByteArray(R"("a\uFFFDb")"));
}

TEST(JsonReader, TellsNotJsonFromAnotherKind)
{
    struct Case {
        QByteArray text;
        // Whether ParseJson gives a value at all, of whatever kind.
        bool json;
        // Whether ParseJsonObject gives a value. It can be true only where json is true: "[1,2]"
        // is valid JSON but no object.
        bool object;
    };
    // Cases with a zero byte pass their length, since a QByteArray made from a plain literal stops
    // at the first zero. With 8 bytes the zero after the closing brace belongs to the text and
    // makes it invalid.
    const Case cases[] = {
        {"", false, false},
        {"   ", false, false},
        {"abc", false, false},
        {"{\"a\":1", false, false},
        {"{\"a\":1} x", false, false},
        {"{'a':1}", false, false},
        {"{\"a\":\"x\ty\"}", false, false},  // raw control character in a string
        {" {\"a\":1}\r\n", true, true},
        {"[1,2]", true, false},
        {"12", true, false},
        {"\"s\"", true, false},
        {"null", true, false},
        {"\xEF\xBB\xBF{\"a\":1}", true, true},  // UTF-8 byte-order mark
        {QByteArray("{\"a\":1}\0", 8), false, false},  // a zero byte after the value
        {QByteArray("[\"a\0b\"]", 7), false, false},
        {"{\"a\":1,}", false, false},  // no trailing comma, comment, NaN or leading zero
        {"[1,]", false, false},
        {"[1]//", false, false},
        {"[NaN]", false, false},
        {"[01]", false, false},
        {"[-]", false, false},
        {"[1.]", false, false},
        {"[.5]", false, false},
        {"[+1]", false, false},
        {"[1e]", false, false},
        {"[\"\\x\"]", false, false},  // unknown escape
        {"[\"\\ud800\"]", false, false},  // lone surrogates
        {"[\"\\udc00\"]", false, false},
        {"{\"\\udc00\":1}", false, false},
        {"[\"\\ud800\\u0041\"]", false, false},
        {"[1e400]", false, false},  // beyond the double range
        {"[-1e400]", false, false},
        {"[1e-400,-0,1E+2,\"\\u0000\"]", true, false},
        {"[\"\\ud83d\\ude00\"]", true, false},
        {"[true,false,null]", true, false},
        {"[tru]", false, false},
        {"[\"\\", false, false},  // ends in a string, after a backslash
        {"{\"a\":\"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseJson(c.text).has_value(), c.json) << c.text.constData();
        // The QString overload has to accept and refuse the same texts as the one for bytes.
        EXPECT_EQ(ParseJson(QString::fromUtf8(c.text)).has_value(), c.json) << c.text.constData();
        EXPECT_EQ(ParseJsonObject(c.text).has_value(), c.object) << c.text.constData();
    }
}

TEST(JsonReader, KeepsDocumentOrderAndFirstOfDuplicateNames)
{
    // Names are compared within one object only: the x inside y stays although its parent has an x
    // too. The second b goes together with its whole content, and the late "a":0 does not replace
    // the first a.
    const auto value = ParseJsonObject(QByteArray(
        R"({"b":1,"a":{"x":1,"x":2,"y":{"x":9}},"b":{"c":3},"list":[{"k":1,"k":2},{"k":3}],"a":0})"));
    ASSERT_TRUE(value);
    EXPECT_EQ(ToJsonBytes(*value), QByteArray(R"({"b":1,"a":{"x":1,"y":{"x":9}},"list":[{"k":1},{"k":3}]})"));
}

// An object of many members finds its repeated names too (the first of each is kept).
TEST(JsonReader, DropsRepeatedNamesOfALargeObject)
{
    QByteArray text = "{";
    QByteArray expected = "{";
    for (int i = 0; i < 100; ++i) {
        // Names repeat after 40 members: k5 comes with 5, 45 and 85, and only the 5 may remain.
        // The trailing comma is always right because "last" follows the loop.
        text += "\"k" + QByteArray::number(i % 40) + "\":" + QByteArray::number(i) + ',';
        if (i < 40)
            expected += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    }
    // The k1 in here belongs to a nested object, so the k1 of the outer one must not cause it to
    // be dropped.
    text += "\"last\":[{\"k1\":{\"x\":1}}]}";
    expected += "\"last\":[{\"k1\":{\"x\":1}}]}";
    const auto value = ParseJsonObject(text);
    ASSERT_TRUE(value);
    EXPECT_EQ(ToJsonBytes(*value), expected);
}

// Every object and array of a read text is made with room for exactly what it holds
// (no list grows while the tree is built, which would copy every member already read),
// also where strings and names hold braces, brackets, commas and escaped quotes, and
// where repeated names are dropped.
TEST(JsonReader, MakesEveryContainerWithRoomForExactlyItsContent)
{
    // Sizes of 3, 5, 6 and 7, which a list grown one by one would not have.
    const QByteArray texts[] = {
        R"({"a,{":[1,[],{},"]\"[,",[2,3,4]],"b\\":{"x":"}","y":[{"z":null},0,0,0,0,0,0]},"c":[ ],)"
        R"( "d" : { }, "e":{"f":"[\\","g":"{\"","h":1} })",
        R"([{"k":1,"k":2,"j":{"k":[0,0,0,0,0]},"k":3,"l":4,"m":5},"\\",[[[]]],{"":"",",":","}])",
    };
    for (const QByteArray& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const auto value = ParseJson(text);
        ASSERT_TRUE(value);
        // Containers still to be checked. The pointers stay valid because the tree is not changed
        // during the walk.
        std::vector<const TJson*> pending{&*value};
        int containers = 0;
        while (!pending.empty()) {
            const TJson* container = pending.back();
            pending.pop_back();
            if (container->is_object()) {
                const auto& members = container->get_ref<const TJson::object_t&>();
                // Spare capacity would show that the list had grown, or that room was also made
                // for repeated names. The first object of the second text has six members but
                // keeps four: k, j, l and m.
                EXPECT_EQ(members.capacity(), members.size()) << container->dump();
                for (const auto& member : members)
                    pending.push_back(&member.second);
            } else if (container->is_array()) {
                const auto& elements = container->get_ref<const TJson::array_t&>();
                EXPECT_EQ(elements.capacity(), elements.size()) << container->dump();
                for (const TJson& element : elements)
                    pending.push_back(&element);
            } else {
                // Strings, numbers and literals have no members, and skipping them keeps them out
                // of the count.
                continue;
            }
            ++containers;
        }
        // Guards against a walk that checks next to nothing: the first text holds 11 containers,
        // the second exactly 8.
        EXPECT_GE(containers, 8);
    }
}

TEST(JsonReader, KeepsSixtyFourBitIntegersExact)
{
    // "odd" is 2 to the power of 53 plus 1, the first positive integer a double cannot hold; a
    // detour through double would give ...992. "over" and "under" lie one beyond the unsigned and
    // the signed 64-bit range.
    const auto value = ParseJsonObject(QByteArray(
        R"({"max":9223372036854775807,"min":-9223372036854775808,"odd":9007199254740993,"umax":18446744073709551615,)"
        R"("over":18446744073709551616,"under":-9223372036854775809,"tiny":1e-400,"zero":-0})"));
    ASSERT_TRUE(value);
    // Beyond 64 bits an integer is a double, as nlohmann reads it.
    EXPECT_EQ(ToJsonBytes(*value), QByteArray(R"({"max":9223372036854775807,"min":-9223372036854775808,)"
                                              R"("odd":9007199254740993,"umax":18446744073709551615,)"
                                              R"("over":1.8446744073709552e+19,"under":-9.223372036854776e+18,)"
                                              R"("tiny":0.0,"zero":0})"));
    EXPECT_EQ(GetJsonInt64(*value, "max"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(GetJsonInt64(*value, "min"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(GetJsonInt64(*value, "odd"), Q_INT64_C(9007199254740993));
}

TEST(JsonReader, ReadsBrokenUtf8AsReplacementCharacter)
{
    // Unlike a syntax error, a broken byte does not refuse the text; it costs only the one
    // character.
    const auto value = ParseJsonObject(QByteArray("{\"n\":\"a\xFF\"}"));
    ASSERT_TRUE(value);
    EXPECT_EQ(GetJsonString(*value, "n"), QStringLiteral("a\uFFFD"));
}

// A getter converts nothing between kinds: the string "12" is no number, 12 is no string and true
// is not 1. A missing name and a member of the wrong kind both give the default.
TEST(JsonGetters, ReadOnlyTheirOwnType)
{
    const auto obj = ParseJsonObject(QByteArray(
        R"({"s":"12","i":12,"neg":-7,"f":1.5,"whole":2.0,"exp":1e3,"big":4294967296,)"
        R"("huge":18446744073709551615,"b":true,"n":null,"a":[1],"o":{"i":1}})"));
    ASSERT_TRUE(obj);
    struct Case {
        const char* name;
        QString text;
        int integer;
        qint64 int64;
        double number;
    };
    // A double without a fraction counts as an integer, so 2.0 and 1e3 are read while 1.5 gives
    // the default. A number too large for the asked type gives the default as well and is not cut:
    // "big" needs more than 32 bits, "huge" more than a signed 64-bit integer.
    const Case cases[] = {
        {"s", QStringLiteral("12"), 0, 0, 0},
        {"i", QString(), 12, 12, 12},
        {"neg", QString(), -7, -7, -7},
        {"f", QString(), 0, 0, 1.5},
        {"whole", QString(), 2, 2, 2},
        {"exp", QString(), 1000, 1000, 1000},
        {"big", QString(), 0, Q_INT64_C(4294967296), 4294967296.0},
        {"huge", QString(), 0, 0, 18446744073709551615.0},
        {"b", QString(), 0, 0, 0},
        {"n", QString(), 0, 0, 0},
        {"a", QString(), 0, 0, 0},
        {"o", QString(), 0, 0, 0},
        {"missing", QString(), 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetJsonString(*obj, c.name), c.text) << c.name;
        EXPECT_EQ(GetJsonInteger(*obj, c.name), c.integer) << c.name;
        EXPECT_EQ(GetJsonInt64(*obj, c.name), c.int64) << c.name;
        EXPECT_EQ(GetJsonDouble(*obj, c.name), c.number) << c.name;
    }
    EXPECT_EQ(GetJsonInteger(*obj, "f", -1), -1);
    // In the table the result 0 could also be the low 32 bits of 4294967296, which are all zero.
    // The default -1 tells the two apart.
    EXPECT_EQ(GetJsonInteger(*obj, "big", -1), -1);
    EXPECT_EQ(GetJsonString(*obj, "i", QStringLiteral("-")), QStringLiteral("-"));
    // Not an object: every getter gives its default.
    EXPECT_EQ(GetJsonInteger(TJson::array({1}), "0"), 0);
    EXPECT_EQ(FindJsonMember(TJson(5), "i"), nullptr);
}

TEST(JsonLastLine, FindsTheObjectOnTheLastLine)
{
    struct Case {
        const char* label;
        QString text;
        QByteArray expected;  // empty: nothing
    };
    // One line break at the end, CR LF counting as one, does not start a new line. After two of
    // them the last line is empty, and the object above it is not looked for.
    const Case cases[] = {
        {"progress lines then the answer",
         QStringLiteral("{\"total\":4,\"done\":1}\r\n{\"total\":4,\"done\":4}\r\n{\"error\":0}"), R"({"error":0})"},
        {"one trailing line break", QStringLiteral("x\n{\"a\":1}\r\n"), R"({"a":1})"},
        {"CR alone", QStringLiteral("x\r{\"a\":1}"), R"({"a":1})"},
        {"two trailing line breaks", QStringLiteral("{\"a\":1}\n\n"), ""},
        {"array last", QStringLiteral("{\"a\":1}\n[1,2]"), ""},
        {"text last", QStringLiteral("{\"a\":1}\ndone"), ""},
        {"empty", QString(), ""},
        {"only a line break", QStringLiteral("\r\n"), ""},
    };
    for (const Case& c : cases) {
        const auto value = ParseLastLineJsonObject(c.text);
        // Checked in both directions, so an object found where nothing is expected fails too.
        EXPECT_EQ(value.has_value(), !c.expected.isEmpty()) << c.label;
        if (value) {
            EXPECT_EQ(ToJsonBytes(*value), c.expected) << c.label;
        }
    }
}

TEST(JsonFiles, SaveAndLoadRoundTrip)
{
    TTestDataRoot root;
    const QString path = root.FilePath(QStringLiteral("a.json"));
    TJson obj = TJson::object();
    obj["name"] = QStringLiteral("工事 1");
    ASSERT_TRUE(SaveJsonToFile(obj, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds the same escaped ASCII bytes as ToJsonBytes, so it reads the same under any
    // ASCII-based encoding.
    EXPECT_EQ(file.readAll(), QByteArray(R"({"name":"\u5DE5\u4E8B 1"})"));
    file.close();

    for (const auto& loaded : {LoadJsonObjectFromFile(path), LoadJsonObjectFromFileStream(path)}) {
        ASSERT_TRUE(loaded);
        EXPECT_EQ(GetJsonString(*loaded, "name"), QStringLiteral("工事 1"));
    }
    // Overwrites.
    ASSERT_TRUE(SaveJsonToFile(TJson::object({{"n", 2}}), path));
    // The new text is shorter than the old one. Bytes left over from the first save would follow
    // the closing brace and make the file invalid.
    EXPECT_EQ(GetJsonInteger(*LoadJsonObjectFromFile(path), "n"), 2);
}

// A missing file, a folder and unusable content all give an empty optional and no exception, so a
// caller cannot tell them apart by the result.
TEST(JsonFiles, LoadGivesNothingForMissingFilesAndOtherContent)
{
    TTestDataRoot root;
    EXPECT_FALSE(LoadJsonObjectFromFile(root.FilePath(QStringLiteral("missing.json"))));
    EXPECT_FALSE(LoadJsonObjectFromFileStream(root.FilePath(QStringLiteral("missing.json"))));
    EXPECT_FALSE(LoadJsonObjectFromFile(root.Path()));  // a folder

    const QString path = root.FilePath(QStringLiteral("b.json"));
    for (const QByteArray& content : {QByteArray("[1]"), QByteArray("not json"), QByteArray()}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        // QFile buffers what is written; the content must reach the disk before the loader opens
        // the same path.
        file.close();
        EXPECT_FALSE(LoadJsonObjectFromFile(path)) << content.constData();
    }
}

TEST(JsonFiles, StreamIsReadFromItsStart)
{
    QByteArray data("\xEF\xBB\xBF{\"a\":1}");
    QBuffer buffer(&data);
    ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
    // Position 5 is the letter a, after three bytes of byte-order mark, the brace and the quote.
    // Reading on from there would give no valid JSON, so a result proves that the stream was
    // rewound.
    buffer.seek(5);
    const auto value = LoadJsonObjectFromStream(&buffer);
    ASSERT_TRUE(value);
    EXPECT_EQ(GetJsonInteger(*value, "a"), 1);
    EXPECT_FALSE(LoadJsonObjectFromStream(nullptr));
}

// A missing parent folder is not created, and the failure comes as an exception rather than as a
// false result.
TEST(JsonFiles, SaveRaisesWhenTheFileCannotBeCreated)
{
    TTestDataRoot root;
    EXPECT_THROW(SaveJsonToFile(TJson::object(), root.FilePath(QStringLiteral("no/such/folder/a.json"))),
                 EFileStreamError);
}

// "[[[ ... 1 ... ]]]" nested depth levels.
QByteArray NestedArrays(int depth)
{
    // A depth of 2 gives [[1]]; the number in the middle adds no level of its own.
    return QByteArray(depth, '[') + '1' + QByteArray(depth, ']');
}

TEST(JsonReader, RefusesNestingBeyondTheLimitWithAReason)
{
    QString error;
    // Exactly JsonMaxDepth levels are still accepted; one more is refused further down.
    const auto deepest = ParseJson(NestedArrays(JsonMaxDepth), &error);
    ASSERT_TRUE(deepest) << error.toStdString();
    EXPECT_EQ(ToJsonBytes(*deepest), NestedArrays(JsonMaxDepth));

    // 20 KB of nesting in an installations file: refused, not a crash on writing.
    const QByteArray hostile = "{\"blackboard\":{\"carriedOver\":true,\"x\":" + NestedArrays(10000) + "}}";
    EXPECT_FALSE(ParseJson(hostile, &error));
    // The reason names the limit, so this text has to change along with any rewording that leaves
    // the number out.
    EXPECT_TRUE(error.contains(QString::number(JsonMaxDepth))) << error.toStdString();
    EXPECT_FALSE(ParseJson(NestedArrays(JsonMaxDepth + 1)));
    EXPECT_FALSE(ParseJson(QByteArray("{\"a\":"), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(JsonWriter, WritesAValueOfAnyDepth)
{
    // The writer keeps its own stack: a model built by code far deeper than the reader
    // takes is written without running out of the caller's stack.
    const int depth = 100000;
    TJson value = 1;
    // The move matters: a copy in each round would duplicate the whole tree built so far, which
    // makes the work quadratic, and copying itself recurses through all levels.
    for (int i = 0; i < depth; ++i)
        value = TJson::array({std::move(value)});
    EXPECT_EQ(ToJsonBytes(value), NestedArrays(depth));
}

TEST(JsonReader, KeepsEveryCharacterOfStringsAndNames)
{
    // A leading U+FEFF is text, no byte-order mark, in values and in names.
    const QByteArray text = R"({"\uFEFFa":"\uFEFF","a":"\uFEFFx","b":"\uFFFE"})";
    const auto value = ParseJsonObject(text);
    ASSERT_TRUE(value);
    // Were U+FEFF dropped from names, the first two would both be "a" and the second would vanish
    // as a repetition, leaving 2.
    EXPECT_EQ(value->size(), 3u);
    EXPECT_EQ(GetJsonString(*value, QStringLiteral("\uFEFFa")), QStringLiteral("\uFEFF"));
    EXPECT_EQ(GetJsonString(*value, "a"), QStringLiteral("\uFEFFx"));
    EXPECT_EQ((*value)["b"].get<QString>(), QStringLiteral("\uFFFE"));
    EXPECT_EQ(ToJsonBytes(*value), text);
    TJson built = TJson::object();
    built["n"] = QStringLiteral("\uFEFF");
    EXPECT_EQ(ToJsonBytes(built), QByteArray(R"({"n":"\uFEFF"})"));
}

TEST(JsonReader, KeepsRepeatedNamesWhenAsked)
{
    const QByteArray text = R"({"a":1,"b":{"x":1,"x":[2]},"a":2})";
    TJsonReadOptions options;
    options.KeepRepeatedNames = true;
    // With the option the second a and the inner second x stay in their places, yet a getter still
    // answers with the first of them.
    const auto all = ParseJson(text, options);
    ASSERT_TRUE(all);
    EXPECT_EQ(ToJsonBytes(*all), text);
    EXPECT_EQ(GetJsonInteger(*all, "a"), 1);
    EXPECT_EQ(ToJsonBytes(*ParseJson(text)), QByteArray(R"({"a":1,"b":{"x":1}})"));

    TJson built = TJson::object();
    // Appending does not look for an existing member. Assigning through the index operator would
    // find the first one and overwrite it, so it cannot build repeated names.
    AppendJsonMember(built, QStringLiteral("写真"), 1);
    AppendJsonMember(built, QStringLiteral("写真"), "2");
    EXPECT_EQ(ToJsonBytes(built), QByteArray(R"({"\u5199\u771F":1,"\u5199\u771F":"2"})"));
    EXPECT_EQ(GetJsonInteger(built, QStringLiteral("写真")), 1);
}

TEST(JsonReader, KeepsNumbersAsWrittenWhenAsked)
{
    // Spellings that a number type would lose: the exponent form, the closing zero of 0.10, the
    // plus sign in E+3 and digits beyond any 64-bit integer.
    const QByteArray text = R"({"e":1e2,"f":0.10,"big":123456789012345678901234567890,"i":-12,"list":[2.50E+3]})";
    TJsonReadOptions options;
    options.KeepNumberText = true;
    const auto value = ParseJson(text, options);
    ASSERT_TRUE(value);
    EXPECT_EQ(ToJsonBytes(*value), text);
    // The kept spelling does not hinder the getters: 1e2 still counts as the integer 100.
    EXPECT_EQ(GetJsonInteger(*value, "e"), 100);
    EXPECT_DOUBLE_EQ(GetJsonDouble(*value, "f"), 0.1);
    EXPECT_TRUE(IsJsonNumber((*value)["big"]));
    // The value is a number all the same, but its 30 digits fit no 64-bit integer, so the
    // conversion gives nothing instead of a wrapped value.
    EXPECT_EQ(JsonToInt64((*value)["big"]), std::nullopt);
    EXPECT_EQ(GetJsonInteger(*value, "i"), -12);
    // Without the option the values are nlohmann's numbers.
    EXPECT_EQ(ToJsonBytes(*ParseJson(QByteArray(R"([1e2,0.10])"))), QByteArray("[100.0,0.1]"));
}

// Any valid number is kept as written, whatever its range, and reads as the nearest
// double; without the option -0 becomes 0 and a value beyond the double range is no JSON.
TEST(JsonReader, KeepsEveryNumberTextWhateverItsRange)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double number;
        // What JsonToInt64 gives for the kept text; empty where the value lies beyond the signed
        // 64-bit range. Both -0 and 1e-400 give 0.
        std::optional<qint64> integer;
        const char* plain;  // written back after a read without the option; nullptr: no JSON
    };
    const Case cases[] = {
        {"1e400", inf, std::nullopt, nullptr},
        {"-1E+400", -inf, std::nullopt, nullptr},
        {"123456789012345678901234567890e300", inf, std::nullopt, nullptr},
        {"-0", -0.0, 0, "0"},
        {"-0.0", -0.0, 0, "-0.0"},
        {"0", 0, 0, "0"},
        {"1e-400", 0, 0, "0.0"},
        {"-18446744073709551616", -18446744073709551616.0, std::nullopt, "-1.8446744073709552e+19"},
    };
    TJsonReadOptions exact;
    exact.KeepNumberText = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text = QByteArray("{\"n\":") + c.text + "}";
        QString error;
        const auto value = ParseJson(text, exact, &error);
        ASSERT_TRUE(value) << error.toStdString();
        EXPECT_EQ(ToJsonBytes(*value), text);
        const TJson& n = (*value)["n"];
        EXPECT_TRUE(IsJsonNumber(n));
        ASSERT_TRUE(JsonToDouble(n));
        EXPECT_EQ(*JsonToDouble(n), c.number);
        // Comparing doubles treats -0.0 and 0.0 as equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(*JsonToDouble(n)), std::signbit(c.number));
        EXPECT_EQ(JsonToInt64(n), c.integer);

        const auto plain = ParseJson(text, &error);
        EXPECT_EQ(plain.has_value(), c.plain != nullptr);
        if (plain && c.plain) {
            EXPECT_EQ(ToJsonBytes(*plain), QByteArray("{\"n\":") + c.plain + "}");
        } else {
            EXPECT_FALSE(error.isEmpty());
        }
    }
    // Among strings that look like numbers, and no number that is no JSON lets a text through.
    const QByteArray mixed = R"({"s":"1e400\"","n":[1e400,2,"-1e999",-1e999,0.5],"t":1E+999})";
    const auto all = ParseJson(mixed, exact);
    ASSERT_TRUE(all);
    EXPECT_EQ(ToJsonBytes(*all), mixed);
    EXPECT_EQ(GetJsonString(*all, "s"), QStringLiteral("1e400\""));
    // In an array with out-of-range neighbours the 2 is still an ordinary number equal to one made
    // in code.
    EXPECT_EQ((*all)["n"][1], TJson(2));
    for (const char* bad : {"[01e400]", "[1e400x]", "[1e400", "[1e400,]", "[1e+-400]", "[1e999 1]"})
        EXPECT_FALSE(ParseJson(QByteArray(bad), exact)) << bad;
    // Integers within 64 bits stay integers for nlohmann, also with the option.
    const auto ints = ParseJson(QByteArray("[0,-1,18446744073709551615,-9223372036854775808]"), exact);
    ASSERT_TRUE(ints);
    // nlohmann's is_number_integer is true for its signed and its unsigned kind, so it also covers
    // 18446744073709551615.
    for (const TJson& i : *ints)
        EXPECT_TRUE(i.is_number_integer()) << i.dump();
    EXPECT_EQ(ToJsonBytes(*ints), QByteArray("[0,-1,18446744073709551615,-9223372036854775808]"));
}

TEST(JsonNumbers, OneCheckedConversionToIntegers)
{
    struct Case {
        const char* json;
        // JsonToInt64 without its flag: a value with a fraction gives nothing.
        std::optional<qint64> whole;
        // JsonToInt64 with the flag set cuts the fraction towards zero, so -2.9 becomes -2 and not
        // -3. The flag does not widen the range.
        std::optional<qint64> truncated;
        // JsonToInt refuses fractions too and also needs the int range, which 2147483648 exceeds
        // by one.
        std::optional<int> asInt;
    };
    const std::optional<qint64> none;
    // 9223372036854775808 is the critical limit: the largest qint64 becomes this very number when
    // converted to double, so a check that accepts equality there would let it through.
    const Case cases[] = {
        {"7", 7, 7, 7},
        {"-7.0", -7, -7, -7},
        {"1e3", 1000, 1000, 1000},
        {"2.9", none, 2, std::nullopt},
        {"-2.9", none, -2, std::nullopt},
        {"2147483648", Q_INT64_C(2147483648), Q_INT64_C(2147483648), std::nullopt},
        {"-9223372036854775808", std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min(), std::nullopt},
        {"9223372036854775808", none, none, std::nullopt},
        {"9.3e18", none, none, std::nullopt},
        {"-9.3e18", none, none, std::nullopt},
        {"1e300", none, none, std::nullopt},
        {"\"12\"", none, none, std::nullopt},
        {"true", none, none, std::nullopt},
        {"null", none, none, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto value = ParseJson(QByteArray(c.json));
        ASSERT_TRUE(value);
        EXPECT_EQ(JsonToInt64(*value), c.whole);
        EXPECT_EQ(JsonToInt64(*value, true), c.truncated);
        EXPECT_EQ(JsonToInt(*value), c.asInt);
    }
}

TEST(JsonFiles, RefusesFilesThatAreNoRegularFilesOrTooLarge)
{
    TTestDataRoot root;
    const QString fifo = root.FilePath(QStringLiteral("fifo.json"));
    // Created with owner-only read and write access. Without the FIFO the test would prove
    // nothing, hence the assertion.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Refused before reading: a FIFO without a writer would block the reader forever.
    EXPECT_THROW(LoadJsonObjectFromFile(fifo), EFileStreamError);

    const QString big = root.FilePath(QStringLiteral("big.json"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // One byte over the limit, the smallest size that has to be refused.
    ASSERT_TRUE(file.resize(JsonFileSizeLimit + 1));  // sparse: no real disk space
    file.close();
    // The resized file reads as zero bytes, which are no JSON. Without the size check the loader
    // would have no object to give but no reason to raise either, so the exception shows that the
    // size was what counted.
    EXPECT_THROW(LoadJsonObjectFromFile(big), EFileStreamError);
}

}  // namespace
