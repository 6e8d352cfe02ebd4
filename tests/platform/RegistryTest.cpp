/*
 * Tests a registry kept in one text file per hive: names, value types, listing order, deletion,
 * damage recovery, batches and concurrent writers. Most tests write through TRegistry to the
 * per-user hive, then copy its file over the machine-wide hive and read that, which separates what
 * the file holds from what is cached in memory. The fixture gives every test its own data folder
 * and collects log lines in a global list, where the damage tests look for the reason a file was
 * refused. The last tests let threads and then separate processes write one hive at the same time.
 */
#include "platform/Folders.h"
#include "platform/LogSink.h"
#include "platform/RegKey.h"
#include "platform/Registry.h"
#include "support/TestEnv.h"

#include "fakes/hivewriter/HiveWriter.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtEndian>

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace {

// Global because the log sink is a plain function, which cannot carry a pointer to the fixture.
// Lines pile up during a test, so a test that counts them clears the list first.
QStringList gLogLines;
// Drops the time and stores "tag: text", the form the log checks below compare with.
void CaptureLog(const QDateTime&, const QString& tag, const QString& text) { gLogLines += tag + QStringLiteral(": ") + text; }

// FRoot is built before SetUp and destroyed after TearDown, so the data folder exists for as long
// as the sink is installed.
class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetLogSink(&CaptureLog); }
    void TearDown() override
    {
        // The sink goes first, so that nothing is added to the list after it is cleared.
        platform::SetLogSink(nullptr);
        gLogLines.clear();
    }

    // Asked for afresh on each call, since the path depends on the data root of the running test.
    static QString UserHive() { return TPlatformFolders::HiveFile(THive::CurrentUser); }
    static QString MachineHive() { return TPlatformFolders::HiveFile(THive::LocalMachine); }

    // Copies the per-user hive file over the machine-wide one, so that reading the
    // machine-wide hive shows what the file itself holds (no cached tree).
    static void CopyUserHiveToMachine()
    {
        // QFile::copy refuses to overwrite, so a copy left by an earlier call has to go first.
        QFile::remove(MachineHive());
        // A failed ASSERT leaves only this helper; the calling test goes on, with the failure
        // recorded.
        ASSERT_TRUE(QFile::copy(UserHive(), MachineHive()));
    }

    // Points the platform folders at a folder of this test's own, which keeps the hives of
    // different tests apart.
    TTestDataRoot FRoot;
};

// Writes the same key and values twice in different case, then expects one of each, with the first
// spelling and the second data.
TEST_F(RegistryTest, KeyAndValueNamesIgnoreCaseAndKeepTheirFirstCase)
{
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Merdane\\Ärger"), true));
        reg.WriteString(QStringLiteral("Name"), QStringLiteral("one"));
        // Full-width letters have case too, so folding has to follow Unicode; folding ASCII
        // letters alone would store two values here.
        reg.WriteInteger(QStringLiteral("ＷＩＤＥ"), 1);
        // The leading backslash starts from the root; without it the path would be looked up below
        // the key that is already open.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\SoftWare\\MERDANE\\ärger"), true));
        reg.WriteString(QStringLiteral("NAME"), QStringLiteral("two"));
        reg.WriteInteger(QStringLiteral("ｗｉｄｅ"), 2);
        EXPECT_EQ(reg.GetValueNames(), QStringList({QStringLiteral("Name"), QStringLiteral("ＷＩＤＥ")}));
        EXPECT_EQ(reg.ReadString(QStringLiteral("name")), QStringLiteral("two"));
        EXPECT_TRUE(reg.ValueExists(QStringLiteral("nAmE")));
    }
    CopyUserHiveToMachine();
    // The first round reads the hive that was written, the second the copied file, so a spelling
    // kept only in memory would show up as a difference.
    for (THive hive : {THive::CurrentUser, THive::LocalMachine}) {
        TRegistry reg(hive);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("software")));
        EXPECT_EQ(reg.GetKeyNames(), QStringList(QStringLiteral("Merdane")));
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\SOFTWARE\\merdane\\ÄRGER")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("ＷＩＤＥ")), 2);
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("Wide")));  // full-width letters are other letters
    }
}

// On request value names compare exactly: names differing only in case are two
// values, which the file keeps apart; a caller ignoring case finds the first of them.
TEST_F(RegistryTest, ExactValueNamesKeepCaseTwinsApart)
{
    {
        TRegistry reg;
        reg.SetExactValueNames(true);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Stores"), true));
        // Three names that are equal without regard to case; under the default comparison they
        // would end up as one value.
        reg.WriteInteger(QStringLiteral("aB"), 1);
        reg.WriteInteger(QStringLiteral("Ab"), 2);
        reg.WriteInteger(QStringLiteral("AB"), 3);
        // Replaces the 2 in place: the list stays aB, Ab, AB, with Ab now 4.
        reg.WriteInteger(QStringLiteral("Ab"), 4);
        EXPECT_EQ(reg.GetValueNames(), QStringList({"aB", "Ab", "AB"}));
        // None of the three is spelled "ab", so an exact lookup finds nothing.
        EXPECT_FALSE(reg.ValueExists(QStringLiteral("ab")));
        // Removes only the exact match; AB keeps its 3.
        EXPECT_TRUE(reg.DeleteValue(QStringLiteral("aB")));
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("AB")), 3);
    }
    CopyUserHiveToMachine();
    for (THive hive : {THive::CurrentUser, THive::LocalMachine}) {
        TRegistry exact(hive);
        exact.SetExactValueNames(true);
        ASSERT_TRUE(exact.OpenKeyReadOnly(QStringLiteral("Software\\Stores")));
        EXPECT_EQ(exact.GetValueNames(), QStringList({"Ab", "AB"}));
        EXPECT_EQ(exact.ReadInteger(QStringLiteral("Ab")), 4);
        EXPECT_EQ(exact.ReadInteger(QStringLiteral("AB")), 3);
        // Comparing exactly is a setting of the object, not of the hive: this one ignores case
        // over the same file.
        TRegistry folded(hive);
        ASSERT_TRUE(folded.OpenKeyReadOnly(QStringLiteral("Software\\Stores")));
        // Ab and AB both match; Ab comes first in the list, so its 4 is returned.
        EXPECT_EQ(folded.ReadInteger(QStringLiteral("ab")), 4);
    }
    // Deleting the first twin without regard to case leaves the next one found.
    TRegistry folded;
    ASSERT_TRUE(folded.OpenKey(QStringLiteral("Software\\Stores"), false));
    // Removes Ab alone, which leaves AB with 3 as the first match.
    EXPECT_TRUE(folded.DeleteValue(QStringLiteral("ab")));
    EXPECT_EQ(folded.ReadInteger(QStringLiteral("ab")), 3);
    // Lands in the remaining twin, which keeps its spelling AB; no third name "ab" appears.
    folded.WriteInteger(QStringLiteral("ab"), 5);
    EXPECT_EQ(folded.GetValueNames(), QStringList({"AB"}));
}

// Uses each text as a value name, as part of a value's data and as a key name, so an escape
// missing in any of the three places breaks the comparison after the file is read back.
TEST_F(RegistryTest, OddValueNamesAndTextsSurviveTheFile)
{
    // Half of a surrogate pair has no UTF-8 form, so it survives only if the file writes it
    // escaped.
    const QString loneHigh(QChar(0xD800));
    // Covers the characters the file format uses itself (quotes, "=", "@", brackets, ";", "%",
    // backslash), line breaks, control characters, and the empty text, which names the default
    // value.
    const QStringList texts = {
        QString(), QStringLiteral("a/b"), QStringLiteral("a\\b\\"), QStringLiteral("x+y=z"),
        QStringLiteral("line1\nline2"), QStringLiteral("cr\r\nlf"), QStringLiteral("\"quoted\""),
        QStringLiteral("@"), QStringLiteral("[Section]"), QStringLiteral("; not a comment"),
        QStringLiteral("tab\there"), QStringLiteral("  spaced  "), QStringLiteral("現場A(9)"),
        QStringLiteral("%41 100%"), QStringLiteral("=\"x\"=hex:00"), QString(QChar(1)) + QChar(0x7F),
        QString(QChar(0)) + QStringLiteral("nul"), loneHigh + QStringLiteral("x"), QStringLiteral("😀 pair"),
        QStringLiteral("\\u0041 \\n"),
    };
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Odd"), true));
        for (qsizetype i = 0; i < texts.size(); ++i) {
            reg.WriteString(texts[i], texts[i] + QStringLiteral("|value"));
            // Key names hold any character but "\".
            ASSERT_TRUE(reg.OpenKey(QString(texts[i]).replace(QLatin1Char('\\'), QLatin1Char('_')), true) || texts[i].isEmpty());
            // Back to the root, because the next path is relative: without this, "Odd" would be
            // created below the key just opened.
            reg.CloseKey();
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("Odd"), true));
        }
    }
    CopyUserHiveToMachine();
    TRegistry reg(THive::LocalMachine);
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Odd")));
    // Compares the order as well as the spelling, since listing follows creation.
    EXPECT_EQ(reg.GetValueNames(), texts);
    for (const QString& text : texts)
        EXPECT_EQ(reg.ReadString(text), text + QStringLiteral("|value")) << text.toStdString();
    QStringList keys = texts;
    // The empty text made a value but no key, so it is left out of the expected keys.
    keys.removeAll(QString());
    for (QString& key : keys)
        key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    EXPECT_EQ(reg.GetKeyNames(), keys);
    // Still one line per key and value, readable as text.
    const QByteArray file = ReadTestFile(UserHive());
    EXPECT_TRUE(file.startsWith("TovelinConnect2020 settings 1\n"));
    // Text outside ASCII is written as it is, in UTF-8, not as escapes.
    EXPECT_TRUE(file.contains("\"現場A(9)\"=\"現場A(9)|value\"\n"));
    EXPECT_TRUE(file.contains("\n[Odd]\n"));
}

// Stores one value of each kind, checks them through memory and file, then tries every reader on
// every sort of value to pin down which pairs raise.
TEST_F(RegistryTest, TypesAreKeptAndReadingAnotherTypeRaises)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Types"), true));
    // Looks like a number but is stored as text: ReadInteger must raise on it, not convert it.
    reg.WriteString(QStringLiteral("s"), QStringLiteral("12"));
    reg.WriteInteger(QStringLiteral("min"), INT_MIN);
    reg.WriteInteger(QStringLiteral("max"), INT_MAX);
    reg.WriteBool(QStringLiteral("flag"), true);
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // C string.
    reg.WriteBinaryData(QStringLiteral("b"), QByteArray("\x00\x01\xfe", 3));
    // Empty data still makes a value, one that exists and reads back as an empty array.
    reg.WriteBinaryData(QStringLiteral("empty"), QByteArray());
    reg.WriteDateTime(QStringLiteral("when"), 45383.39600694444);

    CopyUserHiveToMachine();
    for (THive hive : {THive::CurrentUser, THive::LocalMachine}) {
        TRegistry r(hive);
        ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("Types")));
        EXPECT_EQ(r.ReadString(QStringLiteral("s")), QStringLiteral("12"));
        EXPECT_EQ(r.ReadInteger(QStringLiteral("min")), INT_MIN);
        EXPECT_EQ(r.ReadInteger(QStringLiteral("max")), INT_MAX);
        // A bool is stored as an integer, so true reads as 1 through ReadInteger.
        EXPECT_EQ(r.ReadInteger(QStringLiteral("flag")), 1);
        EXPECT_TRUE(r.ReadBool(QStringLiteral("flag")));
        EXPECT_EQ(r.ReadBinaryData(QStringLiteral("b")), QByteArray("\x00\x01\xfe", 3));
        EXPECT_EQ(r.ReadBinaryData(QStringLiteral("empty")), QByteArray());
        // Compared exactly, with no tolerance: the eight bytes of the double are kept, so nothing
        // is rounded.
        EXPECT_EQ(r.ReadDateTime(QStringLiteral("when")), 45383.39600694444);
        EXPECT_EQ(r.GetDataType(QStringLiteral("when")), rdBinary);
    }
    // The date-time is the 8-byte little-endian double, as on Windows.
    const QByteArray when = reg.ReadBinaryData(QStringLiteral("when"));
    ASSERT_EQ(when.size(), 8);
    // Converted explicitly from little-endian, so the check holds whatever the byte order of the
    // machine.
    const quint64 bits = qFromLittleEndian<quint64>(when.constData());
    double value;
    std::memcpy(&value, &bits, 8);
    EXPECT_EQ(value, 45383.39600694444);

    using TRead = std::function<void(const TRegistry&, const QString&)>;
    // The names are matched against the readable list of each case. The results are dropped, since
    // only raising or not raising counts here.
    const std::vector<std::pair<const char*, TRead>> readers = {
        {"string", [](const TRegistry& r, const QString& n) { r.ReadString(n); }},
        {"integer", [](const TRegistry& r, const QString& n) { r.ReadInteger(n); }},
        {"bool", [](const TRegistry& r, const QString& n) { r.ReadBool(n); }},
        {"binary", [](const TRegistry& r, const QString& n) { r.ReadBinaryData(n); }},
        {"datetime", [](const TRegistry& r, const QString& n) { r.ReadDateTime(n); }},
    };
    // One stored value, the type reported for it and the readers that accept it; all other readers
    // have to raise.
    struct TCase {
        const char* value;
        TRegDataType type;
        QStringList readable;  // the readers that succeed
    };
    // "max" can also be read as a bool, because both are integers. Binary data counts as a
    // date-time only when its length fits: "when" has eight bytes, "b" has three.
    const std::vector<TCase> cases = {
        {"s", rdString, {"string"}},
        {"max", rdInteger, {"integer", "bool"}},
        {"b", rdBinary, {"binary"}},  // three bytes are no date-time
        {"when", rdBinary, {"binary", "datetime"}},
        {"missing", rdUnknown, {"string"}},  // a missing string reads as ""
    };
    // Five values with five readers each give 25 combinations, so a new reader is tried on every
    // value without further code.
    for (const TCase& c : cases) {
        const QString name = QString::fromLatin1(c.value);
        EXPECT_EQ(reg.GetDataType(name), c.type) << c.value;
        for (const auto& [reader, read] : readers) {
            if (c.readable.contains(QLatin1String(reader)))
                EXPECT_NO_THROW(read(reg, name)) << c.value << " as " << reader;
            else
                EXPECT_THROW(read(reg, name), ERegistryException) << c.value << " as " << reader;
        }
    }
    EXPECT_EQ(reg.ReadString(QStringLiteral("missing")), QString());
    // Caught by hand because the class name and message are checked too; FAIL covers the case that
    // nothing is raised.
    try {
        reg.ReadInteger(QStringLiteral("s"));
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.className(), QStringLiteral("ERegistryException"));
        EXPECT_EQ(e.message(), QStringLiteral("Invalid data type for 's'"));
    }

    // Writing another type replaces the value in its place.
    reg.WriteInteger(QStringLiteral("s"), 12);
    EXPECT_EQ(reg.GetDataType(QStringLiteral("s")), rdInteger);
    // The value was created first and is still listed first, so a change of type does not move it
    // to the end.
    EXPECT_EQ(reg.GetValueNames().first(), QStringLiteral("s"));
}

// Keeps the default value, whose name is empty, apart from an ordinary value named "@", although
// the file marks the default value with that same character.
TEST_F(RegistryTest, EmptyNameIsTheDefaultValue)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Key"), true));
    EXPECT_FALSE(reg.ValueExists(QString()));
    reg.WriteString(QStringLiteral("@"), QStringLiteral("at"));
    reg.WriteString(QString(), QStringLiteral("default"));
    // The default value gets no special place: it was written second and is listed second.
    EXPECT_EQ(reg.GetValueNames(), QStringList({QStringLiteral("@"), QString()}));
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("default"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("@")), QStringLiteral("at"));
    // The bare @ is the default value; the ordinary name "@" is written in quotes like any other
    // name.
    EXPECT_TRUE(ReadTestFile(UserHive()).contains("\n@=\"default\"\n"));
    EXPECT_TRUE(reg.DeleteValue(QString()));
    EXPECT_EQ(reg.GetValueNames(), QStringList(QStringLiteral("@")));
}

// Creates, overwrites, deletes and recreates values and keys, then expects the order of creation
// from memory and from the file.
TEST_F(RegistryTest, ListingFollowsCreationOrder)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("List"), true));
    for (const char* name : {"c", "a", "B", "d"})
        reg.WriteInteger(QString::fromLatin1(name), 0);
    // Absolute paths, since every successful open moves the current key and relative ones would
    // nest z, y and X in each other.
    for (const char* name : {"z", "y", "X"})
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List\\") + QString::fromLatin1(name), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List"), false));
    reg.WriteInteger(QStringLiteral("a"), 5);  // overwriting keeps the place
    // Finds "B", as names ignore case.
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("b")));
    reg.WriteInteger(QStringLiteral("b"), 1);  // recreated: last
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("z")));
    // Deleted and made anew, the key goes to the end and takes the new spelling, so "Z" follows
    // "y" and "X".
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\List\\Z"), true));

    // Values go from c, a, B, d to c, a, d and then c, a, d, b; keys from z, y, X to y, X and then
    // y, X, Z.
    const QStringList values = {QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("d"), QStringLiteral("b")};
    const QStringList keys = {QStringLiteral("y"), QStringLiteral("X"), QStringLiteral("Z")};
    CopyUserHiveToMachine();
    for (THive hive : {THive::CurrentUser, THive::LocalMachine}) {
        TRegistry r(hive);
        ASSERT_TRUE(r.OpenKeyReadOnly(QStringLiteral("List")));
        EXPECT_EQ(r.GetValueNames(), values);
        EXPECT_EQ(r.GetKeyNames(), keys);
    }
}

// Deletes values and whole key trees, and checks what the results are for missing names and for an
// object whose open key has vanished.
TEST_F(RegistryTest, DeleteKeyAndValue)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("A\\B\\C"), true));
    reg.WriteString(QStringLiteral("v"), QStringLiteral("x"));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\A\\Keep"), true));
    reg.WriteString(QStringLiteral("v"), QStringLiteral("kept"));
    // A missing value gives false, not an exception.
    EXPECT_FALSE(reg.DeleteValue(QStringLiteral("none")));
    EXPECT_TRUE(reg.DeleteValue(QStringLiteral("V")));
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("v")));
    reg.WriteString(QStringLiteral("v"), QStringLiteral("kept"));

    EXPECT_FALSE(reg.DeleteKey(QStringLiteral("\\A\\None")));
    EXPECT_FALSE(reg.DeleteKey(QString()));  // never the open key or the root
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\a\\b")));  // with its subkeys
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A\\B\\C")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\A\\B")));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\A")));
    // The open key is \A\Keep, a sibling of the deleted one, and it stays open and readable.
    EXPECT_EQ(reg.ReadString(QStringLiteral("v")), QStringLiteral("kept"));

    // A key deleted under an open registry object: reads find nothing, writes raise.
    TRegistry other;
    ASSERT_TRUE(other.OpenKey(QStringLiteral("A\\Keep"), false));
    // Takes Keep along with A, and with it the key that both objects have open.
    EXPECT_TRUE(reg.DeleteKey(QStringLiteral("\\A")));
    EXPECT_FALSE(other.ValueExists(QStringLiteral("v")));
    EXPECT_TRUE(other.GetValueNames().isEmpty());
    // Raising is what keeps a stale object from quietly bringing back a key that someone has
    // deleted.
    EXPECT_THROW(other.WriteString(QStringLiteral("v"), QStringLiteral("y")), ERegistryException);
    EXPECT_FALSE(other.KeyExists(QStringLiteral("\\A")));
}

// Follows the current key through a series of opens: a path with a leading backslash counts from
// the root, one without it from the key that is open.
TEST_F(RegistryTest, RelativeAndAbsoluteOpen)
{
    TRegistry reg;
    EXPECT_EQ(reg.CurrentPath(), QString());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software"), true));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Merdane\\App"), true));  // relative to Software
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Merdane\\App"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Merdane")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Merdane")));  // relative to App
    // The trailing backslash is dropped and adds no empty name, as the next check of the path
    // shows.
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Software\\Other\\"), true));
    EXPECT_EQ(reg.CurrentPath(), QStringLiteral("Software\\Other"));
    EXPECT_TRUE(reg.KeyExists(QStringLiteral("\\Software\\Merdane\\App")));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("\\Merdane")));

    reg.CloseKey();
    EXPECT_EQ(reg.CurrentPath(), QString());
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Merdane"), false));  // relative to the root again
    reg.WriteInteger(QStringLiteral("n"), 1);
    TRegistry abs;
    ASSERT_TRUE(abs.OpenKey(QStringLiteral("\\software\\merdane"), false));
    EXPECT_EQ(abs.ReadInteger(QStringLiteral("N")), 1);
    // The root holds values too.
    abs.CloseKey();
    // After CloseKey the object stands at the root, so this value belongs to the hive itself.
    abs.WriteString(QStringLiteral("top"), QStringLiteral("t"));
    // A new object starts at the root of the per-user hive and can read there without opening a
    // key.
    EXPECT_EQ(TRegistry().ReadString(QStringLiteral("top")), QStringLiteral("t"));
    EXPECT_EQ(abs.GetKeyNames(), QStringList(QStringLiteral("Software")));
}

// Failed opens and reads must leave no trace on disk, and an object opened read-only must refuse
// changes until it is opened for writing.
TEST_F(RegistryTest, ReadOnlyOpenNeverCreatesOrWrites)
{
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKeyReadOnly(QStringLiteral("Software\\Missing")));
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("Software\\Missing"), false));
    EXPECT_FALSE(reg.KeyExists(QStringLiteral("Software")));
    // No key was opened, so this reads at the root of a hive that has no file yet.
    EXPECT_EQ(reg.ReadString(QStringLiteral("x")), QString());
    EXPECT_FALSE(QFileInfo::exists(FRoot.FilePath(QStringLiteral("Registry"))));  // nothing created

    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Present"), true));
    reg.WriteString(QStringLiteral("x"), QStringLiteral("1"));
    TRegistry ro(THive::CurrentUser);
    ASSERT_TRUE(ro.OpenKeyReadOnly(QStringLiteral("Software\\Present")));
    EXPECT_EQ(ro.ReadString(QStringLiteral("x")), QStringLiteral("1"));
    // Refused writes raise, whereas the refused deletes below only return false.
    EXPECT_THROW(ro.WriteString(QStringLiteral("x"), QStringLiteral("2")), ERegistryException);
    EXPECT_THROW(ro.WriteInteger(QStringLiteral("y"), 2), ERegistryException);
    EXPECT_FALSE(ro.DeleteValue(QStringLiteral("x")));
    EXPECT_FALSE(ro.DeleteKey(QStringLiteral("\\Software\\Present")));
    // Read through the writable object, to show that none of the refused calls changed the value.
    EXPECT_EQ(reg.ReadString(QStringLiteral("x")), QStringLiteral("1"));
    // Opening for writing again lifts the restriction.
    ASSERT_TRUE(ro.OpenKey(QStringLiteral("\\Software\\Present"), false));
    ro.WriteString(QStringLiteral("x"), QStringLiteral("2"));
    EXPECT_EQ(reg.ReadString(QStringLiteral("x")), QStringLiteral("2"));
}

// Feeds the reader a series of broken files and checks for each the copy set aside, the readable
// rest that replaces it, the log line and that the hive can still be written.
TEST_F(RegistryTest, DamagedFileIsMovedAsideAndWhatCanBeReadIsKept)
{
    // Holds the time still, so the stamp in the name of the set-aside file is known in advance.
    const TFakeClock clock;
    const QByteArray header = "TovelinConnect2020 settings 1\n";
    // The damaged file, what is saved in its place (nothing when nothing could be
    // read) and the bad line the log names.
    struct TCase {
        const char* What;
        QByteArray Data;
        // Empty means that no file takes the place of the damaged one.
        QByteArray Kept;
        QString BadLine;
    };
    const std::vector<TCase> damaged = {
        {"foreign text", "Windows Registry Editor Version 5.00\n", "", QStringLiteral("unknown first line")},
        {"bad integer", header + "[K]\n\"n\"=dword:12\n\"m\"=dword:00000002\n", header + "\n[K]\n\"m\"=dword:00000002\n",
         QStringLiteral("bad value in line 3")},
        {"unterminated name", header + "[K]\n\"n=\"x\"\n", header + "\n[K]\n", QStringLiteral("line 3")},
        {"unknown escape", header + "\"n\"=\"\\q\"\n\"ok\"=\"1\"\n", header + "\"ok\"=\"1\"\n", QStringLiteral("line 2")},
        {"odd hex", header + "\"b\"=hex:0a,f\n", "", QStringLiteral("line 2")},
        {"unknown type", header + "\"b\"=qword:0000000000000001\n", "", QStringLiteral("line 2")},
        // The values below a header that cannot be read have no key to go to.
        {"bad key escape", header + "[K%zz]\n\"n\"=\"x\"\n[L]\n\"n\"=\"y\"\n", header + "\n[L]\n\"n\"=\"y\"\n",
         QStringLiteral("bad key header in line 2")},
        {"not UTF-8", header + "\"n\"=\"\xff\xfe\"\n\"m\"=\"ok\"\n", header + "\"m\"=\"ok\"\n",
         QStringLiteral("line 2 is no UTF-8 text")},
        {"unquoted value name",
         header + "[Cloud]\nurl=\"http://127.0.0.1:8080/\"\n\"api\"=\"http://127.0.0.1:8081/\"\n",
         header + "\n[Cloud]\n\"api\"=\"http://127.0.0.1:8081/\"\n", QStringLiteral("bad value in line 3")},
        // 150,000 names (300 KB) in one header: refused, not built into a tree.
        {"key path too deep", header + "[" + QByteArray("a\\").repeated(150000) + "]\n\"n\"=\"x\"\n[K]\n",
         header + "\n[K]\n", QStringLiteral("bad key header in line 2")},
    };
    const QString aside = UserHive() + QStringLiteral(".damaged-20260401-093015");
    for (const TCase& c : damaged) {
        SCOPED_TRACE(c.What);
        // A fresh folder for each case: an earlier set-aside file would still hold the same name,
        // and this case's copy would get another one.
        QDir(FRoot.FilePath(QStringLiteral("Registry"))).removeRecursively();
        gLogLines.clear();
        WriteTestFile(UserHive(), c.Data);

        TRegistry reg;
        // Any access reads the file, so even a lookup that finds nothing is enough to set the
        // damaged one aside.
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("Gone")));
        EXPECT_EQ(ReadTestFile(aside), c.Data);
        EXPECT_EQ(QFileInfo::exists(UserHive()), !c.Kept.isEmpty());
        if (!c.Kept.isEmpty()) {
            EXPECT_EQ(ReadTestFile(UserHive()), c.Kept);
        }
        // One line for each damaged file; it has to name both the new place and the spot that
        // could not be read.
        ASSERT_EQ(gLogLines.size(), 1);
        EXPECT_TRUE(gLogLines[0].startsWith(QStringLiteral("TRegistry: damaged settings file ")));
        EXPECT_TRUE(gLogLines[0].contains(aside));
        EXPECT_TRUE(gLogLines[0].contains(c.BadLine)) << gLogLines[0].left(300).toStdString();

        // Creates K where the damage left none; in the cases that kept K, the write goes into that
        // one.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
        reg.WriteInteger(QStringLiteral("n"), 7);
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 7);
        // Writing the repaired hive must not touch the copy, which is still byte for byte the
        // damaged file.
        EXPECT_EQ(ReadTestFile(aside), c.Data);
    }

    // A write that finds a damaged file moves it aside too, beside the earlier one, and
    // keeps what could be read.
    WriteTestFile(UserHive(), header + "\"kept\"=\"1\"\ngarbage\n");
    {
        TRegistry reg;
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));  // damaged file moved aside
        reg.WriteInteger(QStringLiteral("n"), 8);
    }
    // The clock stands still and the last case left its copy behind, so the plain name is taken
    // and "-2" is added.
    EXPECT_EQ(ReadTestFile(aside + QStringLiteral("-2")), header + "\"kept\"=\"1\"\ngarbage\n");
    // The copied file has to hold both the value rescued from the damaged file and the one written
    // afterwards.
    CopyUserHiveToMachine();
    TRegistry machine(THive::LocalMachine);
    EXPECT_EQ(machine.ReadString(QStringLiteral("kept")), QStringLiteral("1"));
    ASSERT_TRUE(machine.OpenKeyReadOnly(QStringLiteral("K")));
    EXPECT_EQ(machine.ReadInteger(QStringLiteral("n")), 8);

    // What is not damage: an empty file, a byte-order mark, blank lines, comments,
    // CR LF line ends and blanks around lines, "=", "," and after a type.
    const QByteArray edited = "\xEF\xBB\xBF" + header.chopped(1) + "\r\n\r\n ; note\r\n  [K]\t\r\n"
                              "\t\"n\" = dword: 00000009 \r\n@ =\"d\"\r\n\"b\"= hex: 0a , FF\r\n";
    // The edited text comes last on purpose: its file stays in place and is read in detail after
    // the loop. An empty file is valid and simply holds no keys.
    for (const QByteArray& data : {QByteArray(), edited}) {
        QDir(FRoot.FilePath(QStringLiteral("Registry"))).removeRecursively();
        WriteTestFile(UserHive(), data);
        TRegistry reg;
        EXPECT_EQ(reg.KeyExists(QStringLiteral("K")), !data.isEmpty());
        EXPECT_TRUE(QFileInfo::exists(UserHive()));
        EXPECT_FALSE(QFileInfo::exists(aside));
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("n")), 9);
    EXPECT_EQ(reg.ReadString(QString()), QStringLiteral("d"));
    // "0a , FF" gives the bytes 0a and ff: blanks around the comma and capital digits are
    // accepted.
    EXPECT_EQ(reg.ReadBinaryData(QStringLiteral("b")), QByteArray("\x0a\xff"));
}

// A folder or a named pipe at a hive's path is not read (a pipe would block the reader):
// the settings are empty and writes fail. A file beyond the size limit counts as damaged.
TEST_F(RegistryTest, OnlyRegularFilesOfBoundedSizeAreRead)
{
    const TFakeClock clock;
    for (const bool pipe : {false, true}) {
        SCOPED_TRACE(pipe ? "pipe" : "folder");
        QDir(FRoot.FilePath(QStringLiteral("Registry"))).removeRecursively();
        // For the pipe only the parent folder is made; in the other round a folder takes the very
        // path of the hive file.
        ASSERT_TRUE(QDir().mkpath(pipe ? QFileInfo(UserHive()).path() : UserHive()));
        if (pipe) {
            // Nobody ever writes to this pipe, so a reader that opened it in the usual way would
            // hang the test here.
            ASSERT_EQ(::mkfifo(QFile::encodeName(UserHive()).constData(), 0600), 0);
        }
        gLogLines.clear();
        TRegistry reg;
        EXPECT_FALSE(reg.KeyExists(QStringLiteral("K")));
        // The write has to raise, because there is no file it could be saved to and the caller
        // would otherwise believe it was stored.
        EXPECT_THROW(reg.WriteString(QStringLiteral("x"), QStringLiteral("1")), ERegistryException);
        ASSERT_FALSE(gLogLines.isEmpty());
        EXPECT_TRUE(gLogLines[0].contains(QStringLiteral("not a regular file"))) << gLogLines[0].toStdString();
    }

    QDir(FRoot.FilePath(QStringLiteral("Registry"))).removeRecursively();
    // The text alone is 32 * 1024 * 1024 = 33554432 bytes, exactly the limit named in the log; the
    // header line and the quotes push the file over it.
    WriteTestFile(UserHive(), "TovelinConnect2020 settings 1\n\"v\"=\"" + QByteArray(32 * 1024 * 1024, 'x') + "\"\n");
    gLogLines.clear();
    TRegistry reg;
    // The value is well formed, but a file that is too large is set aside as a whole, so nothing
    // of it is kept.
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("v")));
    EXPECT_TRUE(QFileInfo::exists(UserHive() + QStringLiteral(".damaged-20260401-093015")));
    ASSERT_EQ(gLogLines.size(), 1);
    EXPECT_TRUE(gLogLines[0].contains(QStringLiteral("larger than 33554432 bytes")));
}

// A key name may hold "\" (written escaped, as %5c) and survives any number of writes
// as one key; a key path of 512 names is the deepest, and writing it costs one header.
TEST_F(RegistryTest, KeyNamesRoundTripAndDepthIsBounded)
{
    // %5C stands for a backslash inside a name, while the bare backslash separates names: this is
    // key "c" below a key named "a\b".
    WriteTestFile(UserHive(), "TovelinConnect2020 settings 1\n[a%5Cb\\c]\n\"n\"=\"1\"\n");
    const QStringList deep(TRegKey::MaxDepth, QStringLiteral("階層"));
    {
        TRegistry reg;
        EXPECT_EQ(reg.GetKeyNames(), QStringList(QStringLiteral("a\\b")));
        // Creates every level of the path in one call, down to the deepest one allowed.
        ASSERT_TRUE(reg.OpenKey(deep.join(QLatin1Char('\\')), true));
        reg.WriteString(QStringLiteral("bottom"), QStringLiteral("x"));
        // Relative to the open key this would be name number 513, so the open fails, and the
        // reason goes to the log.
        EXPECT_FALSE(reg.OpenKey(QStringLiteral("one more"), true));
        EXPECT_TRUE(gLogLines.last().contains(QStringLiteral("more than 512 names deep")));
    }
    CopyUserHiveToMachine();
    TRegistry reg(THive::LocalMachine);
    EXPECT_EQ(reg.GetKeyNames(), QStringList({QStringLiteral("a\\b"), QStringLiteral("階層")}));
    ASSERT_TRUE(reg.OpenKeyReadOnly(deep.join(QLatin1Char('\\'))));
    EXPECT_EQ(reg.ReadString(QStringLiteral("bottom")), QStringLiteral("x"));
    const QByteArray file = ReadTestFile(UserHive());
    // Read as %5C and written as %5c: the escape changes its case, the name does not.
    EXPECT_TRUE(file.contains("\n[a%5cb\\c]\n\"n\"=\"1\"\n"));
    // Each name takes 6 bytes in UTF-8 and its separator one, so the long header needs about 7 *
    // 512 = 3584 bytes and the limit is 7168. A header for every level would add up to over
    // 900,000.
    EXPECT_LT(file.size(), 2 * 7 * TRegKey::MaxDepth);  // one header, not one per level
}

// A batch of writes is read and saved once; when it raises, nothing of it is saved.
TEST_F(RegistryTest, BatchOfWritesIsOneChange)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("K"), true));
    reg.WriteString(QStringLiteral("before"), QStringLiteral("1"));
    // Adds n0 to n99 and takes n0 away again; with "before" that makes 1 + 100 - 1 = 100 values.
    reg.WriteBatch([&] {
        for (int i = 0; i < 100; ++i)
            reg.WriteInteger(QStringLiteral("n%1").arg(i), i);
        EXPECT_TRUE(reg.DeleteValue(QStringLiteral("n0")));
        // Reads inside the batch see its own writes, although they are not saved yet.
        EXPECT_EQ(reg.ReadInteger(QStringLiteral("n42")), 42);
        // The key opened here stays open after the batch, so the later writes and reads of this
        // test take place in K\Sub.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Sub"), true));
        // A batch inside a batch is allowed and becomes part of the outer one.
        reg.WriteBatch([&] { reg.WriteString(QStringLiteral("nested"), QStringLiteral("y")); });
    });
    // The exception passes through WriteBatch to the caller, and the write before it is thrown
    // away.
    EXPECT_THROW(reg.WriteBatch([&] {
        reg.WriteString(QStringLiteral("lost"), QStringLiteral("z"));
        throw ERegistryException(QStringLiteral("stop"));
    }),
                 ERegistryException);
    EXPECT_FALSE(reg.ValueExists(QStringLiteral("lost")));
    EXPECT_EQ(reg.ReadString(QStringLiteral("nested")), QStringLiteral("y"));

    CopyUserHiveToMachine();
    TRegistry machine(THive::LocalMachine);
    ASSERT_TRUE(machine.OpenKeyReadOnly(QStringLiteral("K")));
    EXPECT_EQ(machine.GetValueNames().size(), 100);  // "before", n1..n99
    EXPECT_EQ(machine.ReadInteger(QStringLiteral("n99")), 99);
    ASSERT_TRUE(machine.OpenKeyReadOnly(QStringLiteral("Sub")));
    EXPECT_EQ(machine.GetValueNames(), QStringList(QStringLiteral("nested")));
}

// Four threads write to one key at once; an update based on an outdated tree would wipe out the
// values of another thread and show in the counts.
TEST_F(RegistryTest, ThreadsWritingOneHiveLoseNothing)
{
    const int count = 40;
    std::vector<std::thread> threads;
    // Sized before the threads start, so each one writes its own element and needs no lock; the
    // texts are checked on the main thread after the join.
    std::vector<QString> errors(4);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // The prefixes T0 to T3 keep the names distinct, so a value that is missing at the end
            // was lost and not overwritten.
            errors[t] = HiveWriterRun(THive::CurrentUser, QStringLiteral("Shared"), QStringLiteral("T%1").arg(t), count);
        });
    for (std::thread& thread : threads)
        thread.join();
    for (const QString& error : errors)
        EXPECT_EQ(error, QString());

    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("Shared")));
    // Four threads with 40 values each make 160, and one subkey for every ten values makes 16.
    EXPECT_EQ(reg.GetValueNames().size(), 4 * count);
    EXPECT_EQ(reg.GetKeyNames().size(), 4 * count / 10);
}

// Works out again what a writer with this prefix stored as value i and compares it, so the writer
// and the check share HiveWriterValue as their one source.
void ExpectAllValues(const TRegistry& reg, const QString& prefix, int count)
{
    for (int i = 0; i < count; ++i) {
        const THiveWriterValue v = HiveWriterValue(prefix, i);
        // Has to be an ASSERT: reading a value of another type raises, which would hide which name
        // was wrong.
        ASSERT_EQ(reg.GetDataType(v.Name), v.Type) << v.Name.toStdString();
        switch (v.Type) {
        case rdInteger: EXPECT_EQ(reg.ReadInteger(v.Name), v.Number); break;
        case rdBinary: EXPECT_EQ(reg.ReadBinaryData(v.Name), v.Bytes); break;
        default: EXPECT_EQ(reg.ReadString(v.Name), v.Text); break;
        }
        // Values 0, 10, 20 and so on came with a subkey.
        if (i % 10 == 0) {
            EXPECT_TRUE(reg.KeyExists(HiveWriterSubkey(prefix, i)));
        }
    }
}

// Repeats the check with separate processes, which share no memory with this one, so only the file
// can carry their changes across.
TEST_F(RegistryTest, TwoProcessesWritingOneHiveLoseNothing)
{
    const int count = 150;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Shared"), true));
    reg.WriteString(QStringLiteral("own"), QStringLiteral("mine"));
    // The count is not the main point: this read fills the cache, which must be seen as outdated
    // once the others have written.
    EXPECT_EQ(reg.GetValueNames().size(), 1);  // read (and cached) before the others write

    QProcess writers[2];
    const QStringList prefixes = {QStringLiteral("A"), QStringLiteral("B")};
    // Both writers are started before either is waited for, so that they really run at the same
    // time.
    for (int i = 0; i < 2; ++i) {
        writers[i].setProgram(QStringLiteral(TC_FAKES_BIN_DIR "/hivewriter/hivewriter"));
        writers[i].setArguments({QStringLiteral("user"), QStringLiteral("Software\\Shared"), prefixes[i], QString::number(count)});
        writers[i].start();
    }
    for (QProcess& writer : writers) {
        ASSERT_TRUE(writer.waitForFinished(300000)) << writer.errorString().toStdString();
        // A crash is checked for separately, as the exit code means something only after a normal
        // exit.
        EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(writer.exitCode(), 0) << writer.readAllStandardError().toStdString();
    }

    // The same registry object sees the other processes' values.
    EXPECT_EQ(reg.GetValueNames().size(), 1 + 2 * count);
    EXPECT_EQ(reg.GetKeyNames().size(), 2 * count / 10);
    EXPECT_EQ(reg.ReadString(QStringLiteral("own")), QStringLiteral("mine"));
    for (const QString& prefix : prefixes)
        ExpectAllValues(reg, prefix, count);
}

}  // namespace
