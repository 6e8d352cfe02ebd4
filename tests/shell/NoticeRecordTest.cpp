/*
 * Checks three decisions around notices and PDF files: what a link clicked in a notice page leads
 * to, which addresses may be opened, and which program is registered for a file extension. The
 * first two are plain functions of their arguments. The third asks a replaceable association
 * source, so the test installs its own and points it at a file it can delete.
 */
#include "shell/AssocProgram.h"
#include "shell/NoticeRecord.h"
#include "support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(NoticeNavigation, DecisionTable)
{
    using K = TNoticeNavigationKind;
    // The close address must match as a whole, apart from case; with a query added it is an
    // ordinary page to load. Index is -1 for every kind but OpenUrl.
    const struct {
        const char* target;
        K kind;
        int index;
    } cases[] = {
        {"http://close/", K::Close, -1},
        {"HTTP://CLOSE/", K::Close, -1},
        {"http://close/?x=1", K::Load, -1},
        {"http://openurl/?index=1", K::OpenUrl, 1},
        {"HTTP://OpenUrl/?index=0&from=top", K::OpenUrl, 0},
        {"pellaro://openUrl?index=1", K::OpenUrl, 1},
        {"PELLARO://OPENURL?a=b&index=0", K::OpenUrl, 0},
        {"http://openurl/?index=2", K::Ignore, -1},
        {"http://openurl/?index=5", K::Ignore, -1},
        {"http://openurl/?index=-1", K::Ignore, -1},
        {"http://openurl/?index=abc", K::Ignore, -1},
        {"http://openurl/?index=", K::Ignore, -1},
        {"http://openurl/", K::Ignore, -1},
        {"http://openurl/?index=99999999999", K::Ignore, -1},
        {"https://notice.example/page2.html", K::Load, -1},
        {"about:blank", K::Load, -1},
    };
    for (const auto& c : cases) {
        // The second argument is the number of notices: with 2, indexes 0 and 1 open and 2 is
        // ignored. 99999999999 does not fit an int and is ignored as well.
        const TNoticeNavigation d = DecideNoticeNavigation(QString::fromLatin1(c.target), 2);
        EXPECT_EQ(d.Kind, c.kind) << c.target;
        EXPECT_EQ(d.Index, c.index) << c.target;
    }
}

TEST(NoticeNavigation, OnlyWebAddressesAreOpened)
{
    EXPECT_TRUE(IsOpenableNoticeUrl(QStringLiteral("https://www.merdane.jp/news/1")));
    EXPECT_TRUE(IsOpenableNoticeUrl(QStringLiteral("HTTP://example.jp/")));
    for (const char* url : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", "mailto:a@b.jp", "https://", ""})
        EXPECT_FALSE(IsOpenableNoticeUrl(QString::fromLatin1(url))) << url;
}

namespace {

// Installs itself as the association source for its lifetime. The destructor clears the source
// whichever object is installed, so two of these must not overlap; hence the inner block in the
// test below.
class TFixedAssoc : public TAssocSource {
public:
    explicit TFixedAssoc(QString command) : FCommand(std::move(command)) { SetInstance(this); }
    ~TFixedAssoc() override { SetInstance(nullptr); }
    QString Command(const QString& extension) override { return extension == QLatin1String(".pdf") ? FCommand : QString(); }

private:
    QString FCommand;
};

}  // namespace

TEST(AssocProgram, CommandExecutableAndViewerCheck)
{
    TTestDataRoot root;
    const QString viewer = root.FilePath(QStringLiteral("pdf viewer"));
    ASSERT_TRUE(WriteTestFile(viewer, "#!/bin/sh\n"));
    {
        // arg() fills %1 only; %U is no numbered marker and stays in the command. The space in the
        // file name makes the quotes matter.
        TFixedAssoc assoc(QStringLiteral("\"%1\" --page 1 %U").arg(viewer));
        EXPECT_EQ(GetAssocProgram(QStringLiteral(".pdf"), true, true), QStringLiteral("\"%1\" --page 1 %U").arg(viewer));
        // The second flag keeps the quotes and the third keeps the arguments: with both off the
        // bare path is left, ready for a file check.
        EXPECT_EQ(GetAssocProgram(QStringLiteral(".pdf"), true, false), QStringLiteral("\"%1\"").arg(viewer));
        EXPECT_EQ(GetAssocProgram(QStringLiteral(".pdf"), false, false), viewer);
        EXPECT_EQ(GetAssocProgram(QStringLiteral(".xyz"), false, false), QString());
        EXPECT_TRUE(CheckPdfViewer());
        // The viewer uninstalled: its association stays, the check fails.
        QFile::remove(viewer);
        EXPECT_FALSE(CheckPdfViewer());
    }
    // An empty command stands for an extension without a program.
    TFixedAssoc none{QString()};
    EXPECT_FALSE(CheckPdfViewer());
}
