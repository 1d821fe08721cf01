/*
 * Checks urlOpening on schemes taken from sample URLs by urlScheme, with an answer for which
 * schemes some application declares. Each URL must open, be refused as local content, or be
 * refused for lack of an application.
 */
#include "platform/linux/app/url_opening.h"

#include <gtest/gtest.h>

#include <set>

namespace webshell {
namespace {

TEST(URLOpening, NetworkMailAndApplicationSchemesOpenLocalContentNever)
{
    // A desktop where applications declare these schemes, the local ones
    // among them.
    const std::set<std::string> declared { "weixin", "file", "javascript", "data" };
    // The declared set includes local schemes, so their refusal cannot come from a missing
    // application.
    const auto applicationTakes = [&](const std::string& scheme) { return declared.count(scheme) > 0; };

    // http, https and mailto open even though no application in the set declares them. file,
    // javascript and data are refused in any letter case and with any host, even though they are
    // declared. Other undeclared schemes are refused as having no application.
    struct {
        std::string url;
        URLOpening opening;
    } cases[] = {
        { "http://example.com/", URLOpening::Open },
        { "HTTPS://example.com/a?b=c", URLOpening::Open },
        { "mailto:someone@example.com", URLOpening::Open },
        { "weixin://dl/chat", URLOpening::Open },
        { "file:///etc/passwd", URLOpening::RefusedLocalContent },
        { "FILE:///etc/passwd", URLOpening::RefusedLocalContent },
        { "file://otherhost/etc/passwd", URLOpening::RefusedLocalContent },
        { "file:///home/user/run.sh", URLOpening::RefusedLocalContent },
        { "javascript:alert(1)", URLOpening::RefusedLocalContent },
        { "data:text/plain,hello", URLOpening::RefusedLocalContent },
        { "trash:///", URLOpening::RefusedNoApplication },
        { "resource:///org/webshell/images/1024-102429.png", URLOpening::RefusedNoApplication },
        { "webshellnothing://x", URLOpening::RefusedNoApplication },
    };
    for (const auto& c : cases)
        EXPECT_EQ(urlOpening(urlScheme(c.url), applicationTakes), c.opening) << c.url;
}

} // namespace
} // namespace webshell
