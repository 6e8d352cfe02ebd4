/*
 * Checks the conversion of floating-point numbers to short text with at most 15 significant
 * digits. Both tests set the locale for their own duration, since the decimal separator follows it
 * and the result would otherwise depend on the machine.
 */
#include "shell/FloatFormat.h"

#include "support/ScopedLocale.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(FloatFormat, GeneralFormatWithFifteenSignificantDigits)
{
    const TScopedLocale pin{QLocale(QLocale::English, QLocale::UnitedStates)};
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1.5, "1.5"},
        {120, "120"},
        {0, "0"},
        {-0.0, "0"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.3"},  // binary noise beyond 15 digits is rounded away
        {1.0 / 3, "0.333333333333333"},
        {123456789012345.6, "123456789012346"},
        {999999999999999, "999999999999999"},
        {999999999999999.9, "1E15"},  // rounding carries into a sixteenth digit
        {1e15, "1E15"},
        {-1.25e20, "-1.25E20"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-5, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {std::numeric_limits<double>::infinity(), "INF"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStrGeneral(c.value), QString::fromLatin1(c.text)) << c.text;
}

TEST(FloatFormat, DecimalSeparatorOfTheLocale)
{
    const TScopedLocale pin{QLocale(QLocale::German, QLocale::Germany)};
    EXPECT_EQ(FloatToStrGeneral(1.5), QStringLiteral("1,5"));
    EXPECT_EQ(FloatToStrGeneral(-1.5e-7), QStringLiteral("-1,5E-7"));
    EXPECT_EQ(FloatToStrGeneral(1234567.25), QStringLiteral("1234567,25"));  // no group separators
}

}  // namespace
