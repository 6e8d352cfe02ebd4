#include "shell/IniText.h"

#include <gtest/gtest.h>

namespace {

// Writing follows the reading rules: the key a reader finds is the one replaced, and a
// written value reads back.
TEST(IniTextTest, SetValueChangesTheKeyTheReaderFinds)
{
    struct Case {
        const char* Text;
        const char* Expected;
    };
    const Case cases[] = {
        // The first section of the name counts; a later one stays as it is.
        {"[a]\r\nk=1\r\n[A]\r\nk=2\r\n", "[a]\r\nk=9\r\n[A]\r\nk=2\r\n"},
        // A new key goes to the end of its section, before the next one.
        {"; head\r\n[ A ]\r\nx = 1\r\n[b]\r\n", "; head\r\n[ A ]\r\nx = 1\r\nk=9\r\n[b]\r\n"},
        // A section line without "]" still opens the section.
        {"[a\r\nk='1'\r\n", "[a\r\nk=9\r\n"},
        // Missing section: appended with the key; no line break after the last line is kept.
        {"x=1", "x=1\r\n[a]\r\nk=9\r\n"},
        {"", "[a]\r\nk=9\r\n"},
    };
    for (const Case& c : cases) {
        TIniText ini(QString::fromUtf8(c.Text));
        ini.SetValue(QStringLiteral("a"), QStringLiteral("k"), QStringLiteral("9"));
        EXPECT_EQ(ini.Text(QStringLiteral("\r\n")), QString::fromUtf8(c.Expected)) << c.Text;
        EXPECT_EQ(TIniText(ini.Text(QStringLiteral("\n"))).Value(QStringLiteral("A"), QStringLiteral("K")),
                  QStringLiteral("9"))
            << c.Text;
    }
}

}  // namespace
