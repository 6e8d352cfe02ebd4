/*
 * Checks how a template cache item derives addresses from its XML URL. The first test pins the two
 * prefixes cut from that URL, the second resolves related names against them, and the last covers
 * the stored fields and the download flag. Each test builds its own items, so their order does not
 * matter.
 */
#include "blackboard/TmplCacheItem.h"
#include "support/TestEnv.h"

#include <gtest/gtest.h>

TEST(TmplCacheItemTest, BaseAndServerUrl)
{
    struct {
        const char* xmlUrl;
        const char* base;
        const char* server;
    } cases[] = {
        {"https://tmpl.example.jp/kokuban/v2/0012/template.xml", "https://tmpl.example.jp/kokuban/v2/0012/",
         "https://tmpl.example.jp/"},
        {"http://127.0.0.1:8080/template.xml", "http://127.0.0.1:8080/", "http://127.0.0.1:8080/"},
        {"https://tmpl.example.jp", "https://", ""},
        {"template.xml", "", ""},
        {"folder/template.xml", "folder/", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const TTmplCacheItem item(1, 1, QString::fromUtf8(c.xmlUrl), QString());
        EXPECT_EQ(item.BaseUrl(), QString::fromUtf8(c.base)) << c.xmlUrl;
        EXPECT_EQ(item.ServerUrl(), QString::fromUtf8(c.server)) << c.xmlUrl;
    }
}

TEST(TmplCacheItemTest, ExpandRelatedUrl)
{
    const TTmplCacheItem item(12, 3, QStringLiteral("https://tmpl.example.jp/kokuban/v2/0012/template.xml"),
                              QStringLiteral("https://tmpl.example.jp/kokuban/v2/0012/thumbs.png"));
    struct {
        const char* url;
        const char* expanded;
    } cases[] = {
        // a file next to the template.xml
        {"white.png", "https://tmpl.example.jp/kokuban/v2/0012/white.png"},
        {"", "https://tmpl.example.jp/kokuban/v2/0012/"},
        // a path from the server root, with one "/" after the host
        {"images/white.png", "https://tmpl.example.jp/images/white.png"},
        {"/images/white.png", "https://tmpl.example.jp//images/white.png"},
        // a URL of its own stands as it is
        {"https://cdn.example.jp/images/white.png", "https://cdn.example.jp/images/white.png"},
        {"HTTP://cdn.example.jp/a.png", "HTTP://cdn.example.jp/a.png"},
        {"白/黒板.png", "https://tmpl.example.jp/白/黒板.png"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item.ExpandRelatedUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.expanded)) << c.url;

    // With no "/" in the XML URL the base is empty, so the name comes back unchanged.
    const TTmplCacheItem bare(1, 1, QStringLiteral("template.xml"), QString());
    EXPECT_EQ(bare.ExpandRelatedUrl(QStringLiteral("white.png")), QStringLiteral("white.png"));
}

TEST(TmplCacheItemTest, FieldsAndDownloaded)
{
    TTmplCacheItem item(7, 4, QStringLiteral("https://h/7/template.xml"), QStringLiteral("https://h/7/t.png"));
    EXPECT_EQ(item.Id(), 7);
    EXPECT_EQ(item.Revision(), 4);
    EXPECT_EQ(item.XmlUrl(), QStringLiteral("https://h/7/template.xml"));
    EXPECT_EQ(item.ThumbsUrl(), QStringLiteral("https://h/7/t.png"));
    // A new item starts as not downloaded until the setter is called.
    EXPECT_FALSE(item.Downloaded());
    item.SetDownloaded(true);
    EXPECT_TRUE(item.Downloaded());
}
