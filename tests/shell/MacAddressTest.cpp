/*
 * Checks which network adapter supplies the MAC address and how that address is written. The
 * choice is tested on made-up adapter lists, so it does not depend on the machine; the second test
 * asks the real system and can therefore check only the form of the answer.
 */
#include "shell/MacAddress.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

TEST(MacAddressTest, MacAddressComesFromTheFirstPhysicalAdapterThatIsUp)
{
    // Name, address, up, loopback, physical.
    const TNetAdapter lo{QStringLiteral("lo"), QStringLiteral("00-00-00-00-00-00"), true, true, false};
    const TNetAdapter bridge{QStringLiteral("br0"), QStringLiteral("02-42-AC-11-00-01"), true, false, false};
    const TNetAdapter docker{QStringLiteral("docker0"), QStringLiteral("02-42-AC-11-00-02"), false, false, false};
    const TNetAdapter wifiDown{QStringLiteral("wlp2s0"), QStringLiteral("A0-00-00-00-00-03"), false, false, true};
    const TNetAdapter wired{QStringLiteral("enp3s0"), QStringLiteral("B0-00-00-00-00-04"), true, false, true};
    const TNetAdapter wifi{QStringLiteral("wlp2s0"), QStringLiteral("A0-00-00-00-00-05"), true, false, true};
    const TNetAdapter noAddress{QStringLiteral("eno1"), QString(), true, false, true};
    struct Case {
        QList<TNetAdapter> adapters;
        QString expected;
    };
    // Names decide between equal candidates: enp3s0 sorts before wlp2s0, so the wired adapter wins
    // in either list order. eno1 would sort before wlp2s0 but has no address and is passed over. A
    // list with only the loopback gives an empty string, not its zero address.
    const Case cases[] = {
        {{lo, docker, wifiDown, bridge, wired}, wired.Address},
        // The order the system lists them in does not matter.
        {{wired, bridge, wifi, lo}, wired.Address},
        {{wifi, wired}, wired.Address},
        {{noAddress, wifi}, wifi.Address},
        // No physical adapter that is up: the first by name with an address.
        {{wifiDown, docker, bridge}, bridge.Address},
        {{lo}, QString()},
        {{}, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseMacAddress(c.adapters), c.expected);
}

// A machine without a usable adapter gives an empty string, which is accepted.
TEST(MacAddressTest, FirstMacAddressIsEmptyOrSixUpperCasePairs)
{
    const QString mac = GetFirstMacAddress();
    if (!mac.isEmpty()) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^([0-9A-F]{2}-){5}[0-9A-F]{2}$")).match(mac).hasMatch()) << mac.toStdString();
    }
}

}  // namespace
