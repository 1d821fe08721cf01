#include "platform/linux/secret_credential_store.h"
#include "tests/support/integration_environment.h"
#include "tests/support/shell_process.h"
#include "tools/dev-backend/dev_backend.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sys/stat.h>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::ChildProcess;
using testing::IntegrationEnvironment;
using testing::ShellSandbox;

const std::string kRegistrationPath = std::string(devbackend::kApiPath) + "MyInfo/registerUserByIos";
const std::string kHomePrefix = std::string(devbackend::kApiPath) + "Home/index/user_id/";

// How long a failed registration is watched for a home page request that
// must not come. The shell has handled the answer long before.
constexpr auto kSettleTime = std::chrono::seconds(3);

bool isRegistration(const ReceivedRequest& request)
{
    return request.path == kRegistrationPath;
}

bool isHomePage(const ReceivedRequest& request)
{
    return request.path.starts_with(kHomePrefix);
}

std::optional<nlohmann::json> readJsonFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    return nlohmann::json::parse(file, nullptr, false);
}

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        // Every test starts as a first launch on this machine.
        secret_password_clear_sync(
            credentialSchema(), nullptr, nullptr, "service", "ghs.mnfdtjqsj.bbce", "account", "UUID", nullptr);
        devbackend::addServiceEndpoints(backend);
        sandbox.writeSettings(backend.origin());
    }

    std::unique_ptr<ChildProcess> launch(const std::map<std::string, std::optional<std::string>>& environment = {})
    {
        return sandbox.launch(environment);
    }

    // The identifier that the shell logged and sent.
    static std::string loggedDeviceIdentifier(const ChildProcess& shell)
    {
        const auto line = shell.waitForLine([](const std::string& l) { return l.starts_with("UUID="); });
        return line ? line->substr(5) : std::string();
    }

    DevBackend backend;
    ShellSandbox sandbox { WEBSHELL_BINARY };
};

TEST_F(RegistrationTest, FirstLaunchRegistersStoresTheUserAndLoadsTheHomePageAndTheSecondSendsTheSameIdentifier)
{
    std::string firstIdentifier;
    {
        auto shell = launch();
        const auto homePage = backend.waitForRequest(isHomePage, std::chrono::seconds(60));
        ASSERT_TRUE(homePage);
        EXPECT_EQ(homePage->path, kHomePrefix + "1001.html");

        const auto registration = backend.waitForRequest(isRegistration, std::chrono::seconds(1));
        ASSERT_TRUE(registration);
        firstIdentifier = registration->queryField("uuid").value_or("");
        EXPECT_TRUE(std::regex_match(
            firstIdentifier, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << firstIdentifier;
        EXPECT_EQ(loggedDeviceIdentifier(*shell), firstIdentifier);
        EXPECT_TRUE(std::regex_match(registration->queryField("idfa").value_or(""),
            std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}|\\(null\\)")));
        EXPECT_TRUE(registration->header("User-Agent").value_or("").starts_with("webshell/"));
        EXPECT_TRUE(registration->header("Accept-Language").value_or("").find(";q=1") != std::string::npos);

        ASSERT_TRUE(shell->waitForLine([](const std::string& line) { return line == "pmr_tag_1001"; }));
        EXPECT_EQ(readJsonFile(sandbox.preferencesPath()), nlohmann::json({ { "user", "1001" } }));
        EXPECT_TRUE(shell->isRunning());
    }
    EXPECT_FALSE(g_file_test(sandbox.credentialFilePath().c_str(), G_FILE_TEST_EXISTS));

    auto second = launch();
    const auto registrations = backend.waitForRequests(isRegistration, 2, std::chrono::seconds(60));
    ASSERT_EQ(registrations.size(), 2u);
    EXPECT_EQ(registrations[1].queryField("uuid"), firstIdentifier);
    EXPECT_EQ(loggedDeviceIdentifier(*second), firstIdentifier);
}

struct FailedAnswerCase {
    const char* name;
    Answer answer;
};

// Cases print as their name in test listings.
void PrintTo(const FailedAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRegistration : public RegistrationTest, public ::testing::WithParamInterface<FailedAnswerCase> { };

TEST_P(FailedRegistration, LeavesTheWebViewEmptyAndStoresNothing)
{
    backend.addHandler(kRegistrationPath, [answer = GetParam().answer](const ReceivedRequest&) { return answer; });
    auto shell = launch();
    ASSERT_TRUE(backend.waitForRequest(isRegistration, std::chrono::seconds(60)));

    EXPECT_FALSE(backend.waitForRequest(isHomePage, kSettleTime));
    EXPECT_TRUE(shell->isRunning());
    // Only the success handler logs the answer.
    EXPECT_FALSE(shell->waitForLineContaining("infoDic=", std::chrono::milliseconds(0)));
    EXPECT_FALSE(g_file_test(sandbox.preferencesPath().c_str(), G_FILE_TEST_EXISTS));
}

INSTANTIATE_TEST_SUITE_P(Table, FailedRegistration,
    ::testing::Values(FailedAnswerCase { "ServerError", { 500, "application/json", R"({"status":1,"result":"7"})" } },
        FailedAnswerCase { "TextJavascript", { 200, "text/javascript", R"({"status":1,"result":"7"})" } },
        FailedAnswerCase { "ClosedWithoutAnswer",
            { 200, "application/json", R"({"status":1,"result":"7"})", {}, Answer::Disconnect::BeforeAnswer } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrationTest, WithoutSecretServiceTheIdentifierIsKeptInAPrivateFile)
{
    const std::string noBus = "unix:path=" + sandbox.root() + "/no-bus";
    std::string identifier;
    {
        auto shell = launch({ { "DBUS_SESSION_BUS_ADDRESS", noBus } });
        ASSERT_TRUE(backend.waitForRequest(isHomePage, std::chrono::seconds(60)));
        const auto warning = shell->waitForLineContaining("No Secret Service is reachable");
        ASSERT_TRUE(warning);
        EXPECT_NE(warning->find(sandbox.credentialFilePath()), std::string::npos);
        identifier = loggedDeviceIdentifier(*shell);
        ASSERT_FALSE(identifier.empty());
        EXPECT_EQ(warning->find(identifier), std::string::npos);
    }
    const auto stored = readJsonFile(sandbox.credentialFilePath());
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)["ghs.mnfdtjqsj.bbce"]["UUID"], identifier);

    struct stat info { };
    ASSERT_EQ(stat(sandbox.credentialFilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace webshell
