/*
 * Tests how a share card is built for each target from the share configuration, the content and
 * whether a picture is available, how a card is written out as a hand-over URL, and how each
 * service's callback scheme is derived from its credential. configured() gives every service
 * credentials and a default link; card() assembles an expected card field by field so the tables
 * can compare whole cards.
 */
#include "platform/share/share_card.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

ShareConfiguration configured()
{
    ShareConfiguration configuration;
    // The third value of each service is its default link, used when the per-target link is absent
    // or empty.
    configuration.wechat = { "wx0123456789abcdef", "secret", "http://default.test/wx" };
    configuration.qq = { "100424468", "key", "http://default.test/qq" };
    configuration.sina = { "123456789", "secret", "http://sns.test/sina2/callback" };
    return configuration;
}

// Expected cards leave the fields their kind does not use empty, and pictureMaxSide is 0 when no
// picture is sent.
ShareCard card(const char* target, ShareCard::Kind kind, const char* title, const char* description, const char* link,
    const char* text, int pictureMaxSide)
{
    ShareCard c;
    c.target = target;
    c.kind = kind;
    c.title = title;
    c.description = description;
    c.link = link;
    c.text = text;
    c.pictureMaxSide = pictureMaxSide;
    return c;
}

using Kind = ShareCard::Kind;

TEST(ShareCard, WhatEachTargetReceives)
{
    // 42 CJK characters, three UTF-8 bytes each, so the first 40 characters are the first 120
    // bytes.
    const std::string longText = "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十尾巴";
    const std::string first40 = longText.substr(0, 40 * 3);
    // Rules the table shows: WeChat targets make Link cards with pictures up to 200, QQ makes News
    // cards up to 512, Sina makes Posts up to 1024. Without a picture every target makes a Text
    // card with only the text. A missing or empty link falls back to the service default. An
    // absent title becomes the first 40 characters of the content for WeChat, the whole content
    // for QQ, or "分享" when QQ has no content. QQ text without content is refused, and target names
    // are matched case-sensitively, so "QQ" is unknown.
    struct {
        const char* name;
        const char* target;
        std::optional<std::string> title;
        std::optional<std::string> link;
        std::optional<std::string> content;
        bool picture;
        ShareCardOutcome expected;
    } cases[] = {
        { "wechat chat card", "wxsession", "T", "http://l.test/s", "text", true,
            card("wxsession", Kind::Link, "T", "text", "http://l.test/s", "", 200) },
        { "wechat moments card", "wxtimeline", "T", "http://l.test/s", "text", true,
            card("wxtimeline", Kind::Link, "T", "text", "http://l.test/s", "", 200) },
        { "wechat default link", "wxsession", "T", std::nullopt, "text", true,
            card("wxsession", Kind::Link, "T", "text", "http://default.test/wx", "", 200) },
        { "wechat empty link", "wxsession", "T", "", "text", true,
            card("wxsession", Kind::Link, "T", "text", "http://default.test/wx", "", 200) },
        { "wechat title from text", "wxtimeline", std::nullopt, "http://l", longText, true,
            card("wxtimeline", Kind::Link, first40.c_str(), longText.c_str(), "http://l", "", 200) },
        { "wechat short text as title", "wxsession", std::nullopt, "http://l", "hi", true,
            card("wxsession", Kind::Link, "hi", "hi", "http://l", "", 200) },
        { "wechat without picture", "wxsession", "T", "http://l", "text", false,
            card("wxsession", Kind::Text, "", "", "", "text", 0) },
        { "qq news card", "qq", "T", "http://l.test/q", "text", true,
            card("qq", Kind::News, "T", "text", "http://l.test/q", "", 512) },
        { "qq title is the text", "qq", std::nullopt, std::nullopt, longText, true,
            card("qq", Kind::News, longText.c_str(), longText.c_str(), "http://default.test/qq", "", 512) },
        { "qq with nothing", "qq", std::nullopt, std::nullopt, std::nullopt, true,
            card("qq", Kind::News, "分享", "", "http://default.test/qq", "", 512) },
        { "qq without picture", "qq", "T", "http://l", "text", false, card("qq", Kind::Text, "", "", "", "text", 0) },
        { "qq without picture or text", "qq", "T", "http://l", std::nullopt, false, ShareCardProblem::EmptyContent },
        { "qq without picture, empty text", "qq", "T", "http://l", "", false, ShareCardProblem::EmptyContent },
        { "sina post", "sina", "T", "http://l", "text", true, card("sina", Kind::Post, "", "", "", "text", 1024) },
        { "sina without picture", "sina", "T", "http://l", "text", false,
            card("sina", Kind::Text, "", "", "", "text", 0) },
        { "unknown target", "QQ", "T", "http://l", "text", true, ShareCardProblem::UnknownTarget },
    };
    for (const auto& c : cases) {
        // A fresh configuration per case, with the same link in all three link fields, so
        // whichever target is chosen sees the case's link.
        ShareConfiguration configuration = configured();
        configuration.title = c.title;
        configuration.wechatSessionURL = c.link;
        configuration.wechatTimelineURL = c.link;
        configuration.qqURL = c.link;
        EXPECT_EQ(buildShareCard(c.target, configuration, c.content, c.picture), c.expected) << c.name;
    }
}

TEST(ShareCard, EachWeChatTargetTakesItsOwnLink)
{
    // Different session and timeline links show that each WeChat target reads only its own field.
    ShareConfiguration configuration = configured();
    configuration.wechatSessionURL = "http://session";
    configuration.wechatTimelineURL = "http://timeline";
    EXPECT_EQ(std::get<ShareCard>(buildShareCard("wxsession", configuration, "t", true)).link, "http://session");
    EXPECT_EQ(std::get<ShareCard>(buildShareCard("wxtimeline", configuration, "t", true)).link, "http://timeline");
}

TEST(ShareCard, QQPictureShareNeedsTheDefaultLinkFromLaunch)
{
    ShareConfiguration configuration = configured();
    // With the default link cleared, a QQ picture share fails even though qqURL is set, while a
    // text share still builds.
    configuration.qq.defaultURL.clear();
    configuration.qqURL = "http://share.test";
    EXPECT_EQ(buildShareCard("qq", configuration, "text", true), ShareCardOutcome(ShareCardProblem::MissingQQLink));
    EXPECT_TRUE(std::holds_alternative<ShareCard>(buildShareCard("qq", configuration, "text", false)));
}

// Every value is percent-encoded as UTF-8: reserved characters, spaces as %20, a literal "%20" as
// %2520 and "+" as %2B, while letters, digits and "~_-." stay. A Link card writes title,
// description, link and picture; a Text card writes only text, and no picture when none is given;
// a Post writes its text even when empty. The callback always comes last.
TEST(ShareCard, HandOverURLEscapesEveryValue)
{
    const ShareCard link = card("wxsession", Kind::Link, "a&b=c #d", "行1\n行2", "http://l.test/p?x=1&y=%20", "", 200);
    EXPECT_EQ(handOverURL(link, "weixin", "/home/u/.cache/webshell/share wx.png", "wx0123://share"),
        "weixin://share?target=wxsession&kind=link&title=a%26b%3Dc%20%23d"
        "&description=%E8%A1%8C1%0A%E8%A1%8C2&link=http%3A%2F%2Fl.test%2Fp%3Fx%3D1%26y%3D%2520"
        "&picture=%2Fhome%2Fu%2F.cache%2Fwebshell%2Fshare%20wx.png&callback=wx0123%3A%2F%2Fshare");

    const ShareCard text = card("qq", Kind::Text, "", "", "", "plain+text~ok_-.", 0);
    EXPECT_EQ(handOverURL(text, "mqqapi", std::nullopt, "QQ05FC5B14://share"),
        "mqqapi://share?target=qq&kind=text&text=plain%2Btext~ok_-.&callback=QQ05FC5B14%3A%2F%2Fshare");

    const ShareCard post = card("sina", Kind::Post, "", "", "", "", 1024);
    EXPECT_EQ(handOverURL(post, "sinaweibo", "/p.png", "wb1://share"),
        "sinaweibo://share?target=sina&kind=post&text=&picture=%2Fp.png&callback=wb1%3A%2F%2Fshare");
}

// WeChat ids are used as they are but need the "wx" prefix, something after it and no slash. A QQ
// id must be decimal digits up to 4294967295 and becomes "QQ" plus eight upper-case hex digits, so
// 100424468 gives 05FC5B14 and 1 gives 00000001. A Sina key gets a "wb" prefix and must not be
// empty or hold a space.
TEST(ShareConfiguration, CallbackSchemes)
{
    struct {
        const char* name;
        ShareService service;
        std::string credential;
        std::optional<std::string> scheme;
    } cases[] = {
        { "wechat id", ShareService::WeChat, "wx0123456789abcdef", "wx0123456789abcdef" },
        { "wechat id without wx", ShareService::WeChat, "0123456789abcdef", std::nullopt },
        { "wechat bare wx", ShareService::WeChat, "wx", std::nullopt },
        { "wechat id with slash", ShareService::WeChat, "wx01/..", std::nullopt },
        { "qq id", ShareService::QQ, "100424468", "QQ05FC5B14" },
        { "qq small id", ShareService::QQ, "1", "QQ00000001" },
        { "qq largest id", ShareService::QQ, "4294967295", "QQFFFFFFFF" },
        { "qq id too large", ShareService::QQ, "4294967296", std::nullopt },
        { "qq id not digits", ShareService::QQ, "10042446a", std::nullopt },
        { "qq id signed", ShareService::QQ, "-1", std::nullopt },
        { "qq empty", ShareService::QQ, "", std::nullopt },
        { "sina key", ShareService::Sina, "123456789", "wb123456789" },
        { "sina key with space", ShareService::Sina, "123 456", std::nullopt },
        { "sina empty", ShareService::Sina, "", std::nullopt },
    };
    for (const auto& c : cases) {
        // The credential goes into all three services so that only the chosen service decides the
        // result.
        ShareConfiguration configuration;
        configuration.wechat.appId = c.credential;
        configuration.qq.appId = c.credential;
        configuration.sina.appKey = c.credential;
        EXPECT_EQ(callbackScheme(c.service, configuration), c.scheme) << c.name;
    }
}

} // namespace
} // namespace webshell
