/*
 * Table test of parseShareCallbackURL, which reads the scheme and the code from a share callback
 * URL and returns nothing for any URL outside the accepted form. The accepted form is a scheme,
 * "://", the exact lower-case host "share" with no path, and a query with exactly one "code" field
 * holding plain decimal digits with an optional minus sign that fit a signed 32-bit integer. Other
 * query fields, even ones without a value, may appear around it.
 */
#include "platform/share/share_callback.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(ShareCallbackURL, ReadsAnswersAndRefusesEverythingElse)
{
    // Boundaries: 2147483647 and -2147483648 are read, one past either end is not. A leading plus,
    // spaces, hex, percent escapes, a repeated code and a fragment are refused. The scheme may
    // hold letters, digits, plus, dot and minus but must start with a letter. The 20-byte string
    // carries a NUL inside the code and is refused.
    struct {
        std::string url;
        std::optional<ShareCallback> expected;
    } cases[] = {
        { "wx0123456789abcdef://share?code=200", ShareCallback { "wx0123456789abcdef", 200 } },
        { "QQ05FC5B14://share?code=5052", ShareCallback { "QQ05FC5B14", 5052 } },
        { "wb123456789://share?code=-3", ShareCallback { "wb123456789", -3 } },
        { "wb1://share?code=0", ShareCallback { "wb1", 0 } },
        { "wb1://share?state=x&code=2147483647&extra", ShareCallback { "wb1", 2147483647 } },
        { "wb1://share?code=-2147483648", ShareCallback { "wb1", -2147483648 } },
        { "a+b.c-d://share?code=1", ShareCallback { "a+b.c-d", 1 } },
        { "wb1://share?code=2147483648", std::nullopt },
        { "wb1://share?code=-2147483649", std::nullopt },
        { "wb1://share?code=99999999999999999999999", std::nullopt },
        { "wb1://share?code=", std::nullopt },
        { "wb1://share?code", std::nullopt },
        { "wb1://share?code=-", std::nullopt },
        { "wb1://share?code=+200", std::nullopt },
        { "wb1://share?code= 200", std::nullopt },
        { "wb1://share?code=200 ", std::nullopt },
        { "wb1://share?code=0x10", std::nullopt },
        { "wb1://share?code=%32%30%30", std::nullopt },
        { "wb1://share?code=200&code=200", std::nullopt },
        { "wb1://share?code=200#frag", std::nullopt },
        { "wb1://share?codes=200", std::nullopt },
        { "wb1://share?", std::nullopt },
        { "wb1://share", std::nullopt },
        { "wb1://share/?code=200", std::nullopt },
        { "wb1://shared?code=200", std::nullopt },
        { "wb1://SHARE?code=200", std::nullopt },
        { "wb1:share?code=200", std::nullopt },
        { "://share?code=200", std::nullopt },
        { "1wb://share?code=200", std::nullopt },
        { "w b://share?code=200", std::nullopt },
        { "w%62://share?code=200", std::nullopt },
        { "", std::nullopt },
        { "://", std::nullopt },
        { std::string("wb1://share?code=2\0"
                      "00",
              20),
            std::nullopt },
        { "\xff\xfe://share?code=200", std::nullopt },
    };
    // Streaming the URL makes a failing case name itself.
    for (const auto& c : cases)
        EXPECT_EQ(parseShareCallbackURL(c.url), c.expected) << c.url;
}

} // namespace
} // namespace webshell
