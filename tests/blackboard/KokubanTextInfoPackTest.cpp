/*
 * Checks that packed text settings survive a round trip and that an out-of-range byte yields the
 * defaults.
 */
#include "blackboard/KokubanTextInfoPack.h"

#include <gtest/gtest.h>

namespace {

TEST(KokubanTextInfoPack, RoundTripAndOutOfRangeFallsBackToTheDefaults)
{
    const TKokubanTextInfo big{kfstBig, khalCenter, kvalBottom};
    EXPECT_EQ(PackKokubanTextInfo(big), 0x020103u);
    EXPECT_EQ(UnpackKokubanTextInfo(0x020103u), big);
    EXPECT_EQ(UnpackKokubanTextInfo(0xFF020103u), big);  // the upper byte is ignored
    EXPECT_EQ(PackKokubanTextInfo({}), 0x000001u);
    const TKokubanTextInfo defaults;
    // The first value puts 4 in the lowest byte, one past the 3 that round-trips above.
    for (uint32_t bad : {0x000004u, 0x000300u, 0x030000u, 0xFFFFFFu})
        EXPECT_EQ(UnpackKokubanTextInfo(bad), defaults) << std::hex << bad;
}

}  // namespace
