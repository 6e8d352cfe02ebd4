/*
 * Checks how a text is packed into a fixed-size block, how such a block is read back, and how a
 * text is sent to a named target. The first two tests call the encoder and decoder directly and
 * need no window. The last one sends to a name nobody answers to, so it covers the error path and
 * the zero answer, not a delivery.
 */
#include "shell/CopyData.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

// The block is always 1024 bytes of UTF-16LE with a terminating zero; a text that
// does not fit is refused, never cut.
TEST(CopyDataTest, BlockHoldsAtMost511Characters)
{
    // The character 𠀋 takes two UTF-16 units and size() counts both, so text.size() * 2 is the
    // exact byte length of the encoded text.
    const QString text = QStringLiteral("\"mode=dekigata\",\"csvfile=工事𠀋.csv\"");
    const QByteArray block = EncodeCopyDataBlock(text);
    ASSERT_EQ(block.size(), 1024);
    EXPECT_EQ(block.left(4), QByteArray("\"\0m\0", 4));
    EXPECT_EQ(block.mid(text.size() * 2), QByteArray(1024 - text.size() * 2, '\0'));
    EXPECT_EQ(DecodeCopyDataBlock(block), text);

    const QString longest(511, u'工');
    const QByteArray full = EncodeCopyDataBlock(longest);
    EXPECT_EQ(full.size(), 1024);
    EXPECT_EQ(full.right(2), QByteArray(2, '\0'));
    EXPECT_EQ(DecodeCopyDataBlock(full), longest);
    EXPECT_THROW(EncodeCopyDataBlock(QString(512, u'a')), EOqCopyDataError);
    EXPECT_EQ(EncodeCopyDataBlock(QString()), QByteArray(1024, '\0'));
}

// A block from outside is read only as far as it goes.
TEST(CopyDataTest, DecodeStaysInsideTheBlock)
{
    EXPECT_EQ(DecodeCopyDataBlock(QByteArray("a\0b\0c", 5)), QStringLiteral("ab"));
    EXPECT_EQ(DecodeCopyDataBlock(QByteArray("a\0\0\0b\0", 6)), QStringLiteral("a"));
    EXPECT_EQ(DecodeCopyDataBlock(QByteArray()), QString());
}

TEST(CopyDataTest, FailuresAreWrappedAndNobodyListeningAnswersZero)
{
    TTestDataRoot root;
    try {
        CopyDataToHWnd(QString(), QStringLiteral("x"), 1000);
        ADD_FAILURE();
    } catch (const EOqCopyDataError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("CopyDataToHWnd でエラーが発生しました。\r\n\r\nEOqCopyDataError\r\nTargetHWnd = 0\r\n"));
    }
    // An overlong text throws even though nobody listens; the same target with a short text just
    // answers 0.
    EXPECT_THROW(CopyDataToHWnd(QStringLiteral("nobody"), QString(600, u'a'), 1000), EOqCopyDataError);
    EXPECT_EQ(CopyDataToHWnd(QStringLiteral("nobody"), QStringLiteral("a"), 1000), 0);
    EXPECT_FALSE(ActivateHandOverTarget(QStringLiteral("nobody"), 1000));
}
