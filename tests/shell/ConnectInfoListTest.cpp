/*
 * Tests the notice list that is filled from an API reply and decides which notices are still to be
 * shown. UpdateFromApiJson replaces the list with the valid records; GetNextUnread then offers
 * them one by one, and MarkAsRead stores the day's date under the notice's id in a JSON file. A
 * repeated update with the clock moved stands for the next program start. The list is static, so
 * the fixture clears it after each test.
 */
#include "shell/ConnectInfoList.h"

#include "album/LogCapture.h"
#include "shell/Json.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so infoList must be valid JSON.
TJson Reply(const QByteArray& infoList)
{
    return *ParseJsonObject(QByteArray("{\"code\":200,\"info_list\":") + infoList + "}");
}

// The width is sent as text and the height as a number, so both forms are read. The extra part
// goes in before the closing brace and has to begin with a comma.
QByteArray Notice(const char* id, int frequency, const char* extra = "")
{
    return QStringLiteral("{\"info_id\":\"%1\",\"type\":\"t\",\"title\":\"お知らせ\",\"url\":\"https://n.example/%1\","
                          "\"width\":\"640\",\"height\":480,\"frequency\":%2%3}")
        .arg(QLatin1String(id))
        .arg(frequency)
        .arg(QLatin1String(extra))
        .toUtf8();
}

class ConnectInfoListTest : public ::testing::Test {
protected:
    void TearDown() override { TConnectInfoList::Clear(); }

    QStringList UnreadIds()
    {
        QStringList ids;
        // Walks the list as the first menu does, marking each shown notice read.
        while (auto item = TConnectInfoList::GetNextUnread()) {
            ids << item->InfoId();
            // Marking is what moves the walk on. Even a notice that returns at every start must
            // not be offered twice in one run, or this loop would not end.
            TConnectInfoList::MarkAsRead(*item);
        }
        return ids;
    }

    TTestDataRoot FRoot;
    TFakeClock FClock{QDateTime(QDate(2026, 5, 10), QTime(8, 0))};
};

TEST_F(ConnectInfoListTest, KeepsOnlyValidNoticesInOrder)
{
    TLogCapture log(FRoot);
    // Skipped are a zero width, an empty id, a missing url, an entry that is no object and a width
    // with a unit. One bad entry does not spoil its neighbours: "a" and "c" stay, in their order.
    TConnectInfoList::UpdateFromApiJson(Reply("[" + Notice("a", 1, ",\"openurl_list\":[\"https://x.example\",5,\"y\"]")
                                              + ",{\"info_id\":\"w0\",\"url\":\"u\",\"width\":0,\"height\":5},"
                                                "{\"info_id\":\"\",\"url\":\"u\",\"width\":5,\"height\":5},"
                                                "{\"info_id\":\"nourl\",\"width\":5,\"height\":5},"
                                                "\"text\",{\"info_id\":\"b\",\"url\":\"u\",\"width\":\"12px\",\"height\":5},"
                                              + Notice("c", 3) + "]"));
    const auto items = TConnectInfoList::Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].InfoId(), QStringLiteral("a"));
    EXPECT_EQ(items[0].Title(), QStringLiteral("お知らせ"));
    const TNoticeRecord record = items[0].ToNoticeRecord();
    EXPECT_EQ(record.Url, QStringLiteral("https://n.example/a"));
    EXPECT_EQ(record.Width, 640);
    EXPECT_EQ(record.Height, 480);
    // The number in the list of addresses is dropped without rejecting the whole notice.
    EXPECT_EQ(record.OpenUrlList, (QStringList{"https://x.example", "y"}));
    EXPECT_EQ(items[1].InfoId(), QStringLiteral("c"));
    const QString text = log.Text();
    for (const char* id : {"w0", "", "nourl", "b"})
        EXPECT_TRUE(text.contains(QStringLiteral("UpdateFromApiJson: invalid record skipped. (info_id=%1)").arg(QLatin1String(id))))
            << id;
    EXPECT_TRUE(text.contains(QStringLiteral("info list updated from api. (count=2)")));

    // A reply without notices empties the list and logs nothing.
    TConnectInfoList::UpdateFromApiJson(*ParseJsonObject(QByteArray("{\"code\":200}")));
    EXPECT_TRUE(TConnectInfoList::Items().empty());
    EXPECT_EQ(log.Text().count(QStringLiteral("info list updated")), 1);
}

// Frequency against the stored read date: daily notices come back the next day, the
// once-only ones never, the others at every start.
TEST_F(ConnectInfoListTest, FrequencyAndReadDateDecideWhatIsUnread)
{
    // Frequency 2 is daily, 3 is once and 1 is at every start.
    const QByteArray list = "[" + Notice("daily", 2) + "," + Notice("once", 3) + "," + Notice("always", 1) + "]";
    TConnectInfoList::UpdateFromApiJson(Reply(list));
    EXPECT_EQ(UnreadIds(), (QStringList{"daily", "once", "always"}));
    const auto stored = LoadJsonObjectFromFile(TConnectInfoList::ReadListPath());
    ASSERT_TRUE(stored);
    EXPECT_EQ(ToJsonText(*stored), QStringLiteral(R"({"daily":"2026-05-10","once":"2026-05-10","always":"2026-05-10"})"));

    // Next start, same day.
    TConnectInfoList::UpdateFromApiJson(Reply(list));
    EXPECT_EQ(UnreadIds(), QStringList{"always"});
    // Next day.
    FClock.SetNow(QDateTime(QDate(2026, 5, 11), QTime(0, 1)));
    TConnectInfoList::UpdateFromApiJson(Reply(list));
    // Calendar days are compared, not elapsed hours: 00:01 is about 16 hours after the notices
    // were read at 08:00, and the daily one is due again.
    EXPECT_EQ(UnreadIds(), (QStringList{"daily", "always"}));
}

TEST_F(ConnectInfoListTest, UnreadableReadListCountsAsNothingRead)
{
    // A read list that cannot be parsed must not hide notices or stop the update.
    WriteTestFile(TConnectInfoList::ReadListPath(), "[not an object");
    TConnectInfoList::UpdateFromApiJson(Reply("[" + Notice("once", 3) + "]"));
    EXPECT_EQ(UnreadIds(), QStringList{"once"});
    // Marking replaced the broken file with a good one.
    TConnectInfoList::UpdateFromApiJson(Reply("[" + Notice("once", 3) + "]"));
    EXPECT_EQ(UnreadIds(), QStringList{});
}

}  // namespace
