/*
 * Checks readSettingsFile on files written into temporary folders. A table of SettingsCase rows
 * writes each text and expects either settings or a one-line error. That error names the file and
 * the faulty key and never contains kSecret. Further tests check how origin texts become WebOrigin
 * parts, the error for a missing file, the shipped example file, and the defaults for absent keys.
 */
#include "platform/linux/settings_file.h"
#include "tests/support/temporary_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

namespace webshell {
namespace {

using testing::TemporaryDirectory;

// A secret-looking value that no error line may ever contain.
constexpr char kSecret[] = "f00dfeedf00dfeedf00dfeedf00dfeed";

// errorNames empty means the file must read; otherwise it is a text the error must contain.
struct SettingsCase {
    const char* name;
    std::string contents;
    // Empty when the file is usable; else a text that the error names.
    std::string errorNames;
};

// Cases print as their name in test listings.
void PrintTo(const SettingsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsFileErrors : public ::testing::TestWithParam<SettingsCase> { };

// The checks follow the order of the error rules: no settings, the path named, the key named, the
// secret value absent, and one line only.
TEST_P(SettingsFileErrors, NameTheFileAndTheKeyButNoValue)
{
    const SettingsCase& c = GetParam();
    TemporaryDirectory folder;
    const std::string path = folder / "settings.ini";
    std::ofstream(path) << c.contents;

    const SettingsFileResult result = readSettingsFile(path);
    if (c.errorNames.empty()) {
        EXPECT_TRUE(result.settings) << result.error;
        return;
    }
    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find(path), std::string::npos) << result.error;
    EXPECT_NE(result.error.find(c.errorNames), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find(kSecret), std::string::npos) << result.error;
    EXPECT_EQ(result.error.find('\n'), std::string::npos) << result.error;
}

// The secret sits under another key, so rows whose origin is bad also show that an unrelated value
// never leaks into the error.
const std::string kSecretShare = std::string("[share]\nwechat_app_secret=") + kSecret + "\n";

// Origins with a path, query, user part, non-http scheme or no scheme are all refused, as is an
// empty origin. A port that is not a number, or is above 65535 like 70000, is refused too. A line
// without "=" makes the whole file unreadable. A trailing slash after the host is accepted.
INSTANTIATE_TEST_SUITE_P(Table, SettingsFileErrors,
    ::testing::Values(SettingsCase { "OnlyOrigin", "[backend]\norigin=http://127.0.0.1:8080\n", "" },
        SettingsCase { "HttpsWithTrailingSlash", "[backend]\norigin=https://api.example.com/\n", "" },
        SettingsCase { "NoBackendGroup", kSecretShare, "[backend] origin" },
        SettingsCase { "EmptyOrigin", "[backend]\norigin=\n" + kSecretShare, "[backend] origin" },
        SettingsCase {
            "OriginWithPath", std::string("[backend]\norigin=http://h/") + kSecret + "\n", "[backend] origin" },
        SettingsCase {
            "OriginWithQuery", std::string("[backend]\norigin=http://h?k=") + kSecret + "\n", "[backend] origin" },
        SettingsCase {
            "OriginWithUser", std::string("[backend]\norigin=http://") + kSecret + "@h\n", "[backend] origin" },
        SettingsCase { "OtherScheme", std::string("[backend]\norigin=ftp://") + kSecret + "\n", "[backend] origin" },
        SettingsCase { "NoScheme", std::string("[backend]\norigin=") + kSecret + "\n", "[backend] origin" },
        SettingsCase { "BadPort", std::string("[backend]\norigin=http://h\n[push]\nbroker_port=") + kSecret + "\n",
            "[push] broker_port" },
        SettingsCase {
            "PortOutOfRange", "[backend]\norigin=http://h\n[push]\nbroker_port=70000\n", "[push] broker_port" },
        SettingsCase {
            "NotAKeyFile", std::string("[backend]\norigin=http://h\n") + kSecret + "\n", "not a valid settings file" }),
    [](const auto& info) { return std::string(info.param.name); });

// The origin is read once, into the parts the web view reports a page's
// origin in, so that the two compare equal for the same origin however the
// setting was written.
TEST(SettingsFile, BackendOriginIsReadIntoSchemeHostAndPort)
{
    // A nullopt row means the file must fail to read.
    const struct {
        const char* written;
        std::optional<WebOrigin> origin;
    } cases[] = {
        { "http://127.0.0.1:8080", WebOrigin { "http", "127.0.0.1", 8080 } },
        { "HTTP://Backend.TEST:80/", WebOrigin { "http", "backend.test", 80 } },
        { "https://api.example.com", WebOrigin { "https", "api.example.com", 443 } },
        { "https://api.example.com:8443", WebOrigin { "https", "api.example.com", 8443 } },
        { "http://[::1]:8080", WebOrigin { "http", "[::1]", 8080 } },
        { "http://[FE80::1]", WebOrigin { "http", "[fe80::1]", 80 } },
        { "http://bücher.example", WebOrigin { "http", "xn--bcher-kva.example", 80 } },
        { "http://IDEA.example", WebOrigin { "http", "idea.example", 80 } },
        { "http://h:0", std::nullopt },
        { "http://h:65536", std::nullopt },
        { "http://a%2Fb.test", std::nullopt },
        { "http://a%27b.test", std::nullopt },
        { "http://:8080", std::nullopt },
        { "ftp://h", std::nullopt },
    };
    for (const auto& c : cases) {
        TemporaryDirectory folder;
        std::ofstream(folder / "settings.ini") << "[backend]\norigin=" << c.written << "\n";
        const SettingsFileResult result = readSettingsFile(folder / "settings.ini");
        // A failed read compares as nullopt, so refused rows need no separate branch.
        EXPECT_EQ(result.settings ? std::optional(result.settings->backendOrigin) : std::nullopt, c.origin)
            << c.written;
    }
}

TEST(SettingsFile, MissingFileIsNamed)
{
    const SettingsFileResult result = readSettingsFile("/nonexistent/webshell/settings.ini");
    EXPECT_FALSE(result.settings);
    EXPECT_NE(result.error.find("/nonexistent/webshell/settings.ini"), std::string::npos);
    // The error carries both the path and the system's reason.
    EXPECT_NE(result.error.find("no such file"), std::string::npos);
}

TEST(SettingsFile, ExampleFileHoldsEveryKey)
{
    // WEBSHELL_SOURCE_DIR is the source tree given by the build, so this reads the example file
    // that ships with the code.
    const SettingsFileResult result = readSettingsFile(WEBSHELL_SOURCE_DIR "/settings.example.ini");
    ASSERT_TRUE(result.settings) << result.error;
    const LaunchSettings& s = *result.settings;
    EXPECT_EQ(s.backendOrigin, (WebOrigin { "http", "127.0.0.1", 8080 }));
    EXPECT_EQ(s.push.brokerHost, "127.0.0.1");
    EXPECT_EQ(s.push.brokerPort, 1883);
    // Every optional text key in the example must be filled in, so the file shows a value for each
    // one.
    for (const std::string* value : { &s.push.appKey, &s.share.appKey, &s.share.wechatAppId, &s.share.wechatAppSecret,
             &s.share.defaultShareLink, &s.share.qqAppId, &s.share.qqAppKey, &s.share.sinaAppKey,
             &s.share.sinaAppSecret, &s.share.sinaRedirectURL })
        EXPECT_FALSE(value->empty());
    EXPECT_TRUE(s.share.sinaRedirectURL.ends_with("/sina2/callback"));
}

TEST(SettingsFile, AbsentOptionalKeysAreEmpty)
{
    TemporaryDirectory folder;
    // Only the origin is given, with a trailing slash after the port.
    std::ofstream(folder / "settings.ini") << "[backend]\norigin=http://[::1]:8080/\n";
    const SettingsFileResult result = readSettingsFile(folder / "settings.ini");
    ASSERT_TRUE(result.settings) << result.error;
    EXPECT_EQ(result.settings->backendOrigin, (WebOrigin { "http", "[::1]", 8080 }));
    EXPECT_TRUE(result.settings->share.wechatAppId.empty());
    // An absent broker port defaults to 1883; absent text keys stay empty.
    EXPECT_EQ(result.settings->push.brokerPort, 1883);
}

} // namespace
} // namespace webshell
