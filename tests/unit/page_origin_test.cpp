#include "shell/bridge/page_origin.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(PageOrigin, NormalisesSchemeHostAndDefaultPort)
{
    struct {
        const char* url;
        std::optional<PageOrigin> origin;
    } cases[] = {
        { "http://backend.test:8080/pellimora/index.php/Api/", PageOrigin { "http", "backend.test", 8080 } },
        { "HTTP://Backend.TEST:8080", PageOrigin { "http", "backend.test", 8080 } },
        { "http://backend.test/x", PageOrigin { "http", "backend.test", 80 } },
        { "http://backend.test:80/x", PageOrigin { "http", "backend.test", 80 } },
        { "http://backend.test:/x", PageOrigin { "http", "backend.test", 80 } },
        { "https://backend.test?q", PageOrigin { "https", "backend.test", 443 } },
        { "http://backend.test#top", PageOrigin { "http", "backend.test", 80 } },
        { "http://user:pw@backend.test:81/", PageOrigin { "http", "backend.test", 81 } },
        { "http://backend.test:8080@evil.test/", PageOrigin { "http", "evil.test", 80 } },
        { "http://evil.test\\@backend.test/", PageOrigin { "http", "evil.test", 80 } },
        { "http://[::1]:8080/", PageOrigin { "http", "[::1]", 8080 } },
        { "http://127.0.0.1:8080", PageOrigin { "http", "127.0.0.1", 8080 } },
        { "", std::nullopt },
        { "about:blank", std::nullopt },
        { "file:///home/user/page.html", std::nullopt },
        { "shellbridge://__QUEUE_MESSAGE__", std::nullopt },
        { "http:backend.test", std::nullopt },
        { "http:///path", std::nullopt },
        { "http://backend.test:port/", std::nullopt },
        { "http://backend.test:65536/", std::nullopt },
        { "http://[::1/", std::nullopt },
        { "http://[::1]x/", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(originOfURL(c.url), c.origin) << c.url;
}

} // namespace
} // namespace webshell
