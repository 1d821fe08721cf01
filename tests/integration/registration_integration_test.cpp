/*
 * Starts the shell binary in a sandbox against a development backend and checks device
 * registration end to end. It checks the identifier sent to the registration endpoint and where it
 * is kept, both as a Secret Service item and in a private credentials file. It also checks what is
 * stored after a successful answer, and that nothing is registered or stored when the answer fails
 * or the credential store cannot be read. Before each test the fixture requires a display, a
 * Secret Service and a bare session bus, clears the stored item, adds the backend's endpoints and
 * writes settings that point the shell at it. launchIn models a session without a Secret Service
 * by pointing the shell at the bare bus.
 */
#include "tests/support/integration_environment.h"
#include "tests/support/secret_items.h"
#include "tests/support/shell_process.h"
#include "tools/dev-backend/dev_backend.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::ChildProcess;
using testing::clearSecretItems;
using testing::IntegrationEnvironment;
using testing::secretItemValue;
using testing::ShellSandbox;
using testing::storeSecretItem;

const std::string kRegistrationPath = std::string(devbackend::kApiPath) + "MyInfo/registerUserByIos";
const std::string kHomePrefix = std::string(devbackend::kApiPath) + "Home/index/user_id/";
// Service and account under which the identifier is kept, in the Secret Service and in the
// credentials file alike.
constexpr char kService[] = "ghs.mnfdtjqsj.bbce";
constexpr char kAccount[] = "UUID";

bool isRegistration(const ReceivedRequest& request)
{
    return request.path == kRegistrationPath;
}

bool isHomePage(const ReceivedRequest& request)
{
    // Home page paths continue with the user ID and ".html", e.g. "1001.html".
    return request.path.starts_with(kHomePrefix);
}

std::optional<nlohmann::json> readJsonFile(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        return std::nullopt;
    // With exceptions off, bad JSON yields a discarded value rather than throwing; callers check
    // is_object or compare with an expected object, and both fail on it.
    return nlohmann::json::parse(file, nullptr, false);
}

// The device identifier in the Secret Service, or the empty text.
std::string keyringIdentifier()
{
    return secretItemValue(kService, kAccount);
}

// The device identifier in the private credentials file, or the empty text.
std::string fileIdentifier(const std::string& path)
{
    const auto stored = readJsonFile(path);
    if (!stored || !stored->is_object())
        return "";
    // The pointer /<service>/<account> reads the nested entry; value() gives "" when that path is
    // absent.
    return stored->value(nlohmann::json::json_pointer(std::string("/") + kService + "/" + kAccount), "");
}

// The session a launch runs in.
enum class Session { WithSecretService, WithoutSecretService };

class RegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        // A failed requirement ends the test here instead of running it in the wrong environment.
        ASSERT_TRUE(IntegrationEnvironment::instance().requireBareSessionBus());
        // Every test starts as a first launch on this machine.
        clearSecretItems(kService, kAccount);
        devbackend::addServiceEndpoints(backend);
        sandbox.writeSettings(backend.origin());
    }
    void TearDown() override
    {
        // A test that locked the keyring and did not unlock it restarts the Secret Service, so
        // later tests find it open.
        if (keyringLocked) {
            EXPECT_TRUE(IntegrationEnvironment::instance().restartSecretService());
        }
    }

    std::unique_ptr<ChildProcess> launch(const std::map<std::string, std::optional<std::string>>& environment = {})
    {
        return sandbox.launch(environment);
    }

    std::unique_ptr<ChildProcess> launchIn(
        Session session, std::map<std::string, std::optional<std::string>> environment = {})
    {
        // The bare bus has no Secret Service on it, so the shell must fall back to the private
        // file.
        if (session == Session::WithoutSecretService)
            environment["DBUS_SESSION_BUS_ADDRESS"] = IntegrationEnvironment::instance().bareSessionBusAddress();
        return sandbox.launch(environment);
    }

    // The identifier that the shell logged and sent.
    static std::string loggedDeviceIdentifier(const ChildProcess& shell)
    {
        const auto line = shell.waitForLine([](const std::string& l) { return l.starts_with("UUID="); });
        // The line is "UUID=" and the identifier; substr(5) drops that 5-character prefix, and no
        // line gives "".
        return line ? line->substr(5) : std::string();
    }

    DevBackend backend;
    ShellSandbox sandbox { WEBSHELL_BINARY };
    bool keyringLocked = false;
};

TEST_F(RegistrationTest, FirstLaunchRegistersStoresTheUserAndLoadsTheHomePageAndTheSecondSendsTheSameIdentifier)
{
    std::string firstIdentifier;
    {
        auto shell = launch();
        // Registration precedes the home page, so once the home page is asked for, one second is
        // ample for the registration request to be found.
        const auto homePage = backend.waitForRequest(isHomePage, std::chrono::seconds(60));
        ASSERT_TRUE(homePage);
        EXPECT_EQ(homePage->path, kHomePrefix + "1001.html");

        const auto registration = backend.waitForRequest(isRegistration, std::chrono::seconds(1));
        ASSERT_TRUE(registration);
        firstIdentifier = registration->queryField("uuid").value_or("");
        // Uppercase version-4 UUID: a 4 starts the third group and 8, 9, A or B starts the fourth.
        EXPECT_TRUE(std::regex_match(
            firstIdentifier, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
            << firstIdentifier;
        EXPECT_EQ(loggedDeviceIdentifier(*shell), firstIdentifier);
        EXPECT_TRUE(std::regex_match(registration->queryField("idfa").value_or(""),
            std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}|\\(null\\)")));
        EXPECT_TRUE(registration->header("User-Agent").value_or("").starts_with("webshell/"));
        EXPECT_TRUE(registration->header("Accept-Language").value_or("").find(";q=1") != std::string::npos);

        // The alias for user 1001 is logged as "pmr_tag_1001".
        ASSERT_TRUE(shell->waitForLine([](const std::string& line) { return line == "pmr_tag_1001"; }));
        EXPECT_EQ(readJsonFile(sandbox.preferencesPath()), nlohmann::json({ { "user", "1001" } }));
        EXPECT_TRUE(shell->isRunning());
    }
    // After the first shell's scope ends, both stores hold the identifier it sent.
    EXPECT_EQ(keyringIdentifier(), firstIdentifier);
    EXPECT_EQ(fileIdentifier(sandbox.credentialFilePath()), firstIdentifier);

    auto second = launch();
    // Requests are counted from the start of the test, so 2 includes the first launch's
    // registration.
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
    // Every registration request gets this case's answer instead of the default endpoint's.
    backend.addHandler(kRegistrationPath, [answer = GetParam().answer](const ReceivedRequest&) { return answer; });
    auto shell = launch();
    ASSERT_TRUE(backend.waitForRequest(isRegistration, std::chrono::seconds(60)));
    // The failure handler has run once its line is there.
    ASSERT_TRUE(shell->waitForLine([](const std::string& line) { return line.starts_with("registration failed: "); }));

    // A zero wait checks only requests already received: no home page was asked for.
    EXPECT_FALSE(backend.waitForRequest(isHomePage, std::chrono::milliseconds(0)));
    EXPECT_TRUE(shell->isRunning());
    // Only the success handler logs the answer.
    EXPECT_FALSE(shell->waitForLineContaining("infoDic=", std::chrono::milliseconds(0)));
    EXPECT_FALSE(g_file_test(sandbox.preferencesPath().c_str(), G_FILE_TEST_EXISTS));
}

// Failures tried: HTTP 500, a 200 answer with content type text/javascript, and a connection
// closed before any answer.
INSTANTIATE_TEST_SUITE_P(Table, FailedRegistration,
    ::testing::Values(FailedAnswerCase { "ServerError", { 500, "application/json", R"({"status":1,"result":"7"})" } },
        FailedAnswerCase { "TextJavascript", { 200, "text/javascript", R"({"status":1,"result":"7"})" } },
        FailedAnswerCase { "ClosedWithoutAnswer",
            { 200, "application/json", R"({"status":1,"result":"7"})", {}, Answer::Disconnect::BeforeAnswer } }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistrationTest, WithoutSecretServiceTheIdentifierIsKeptInAPrivateFile)
{
    // A socket path in the sandbox that nothing listens on, so no session bus is reachable.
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
        // The warning names the credentials file but never the identifier itself.
        EXPECT_EQ(warning->find(identifier), std::string::npos);
    }
    EXPECT_EQ(fileIdentifier(sandbox.credentialFilePath()), identifier);

    struct stat info { };
    ASSERT_EQ(stat(sandbox.credentialFilePath().c_str(), &info), 0);
    // The credentials file is private to its owner: mode 0600.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

struct SessionsCase {
    const char* name;
    // An identifier that the Secret Service alone keeps before the first
    // launch, or the empty text.
    std::string keptInKeyring;
    std::vector<Session> launches;
};

void PrintTo(const SessionsCase& c, std::ostream* os)
{
    *os << c.name;
}

class IdentifierAcrossSessions : public RegistrationTest, public ::testing::WithParamInterface<SessionsCase> { };

TEST_P(IdentifierAcrossSessions, IsOneAndTheSameInEverySession)
{
    const SessionsCase& c = GetParam();
    // Kept by the Secret Service alone, as before the private file kept a copy.
    if (!c.keptInKeyring.empty()) {
        ASSERT_TRUE(storeSecretItem(kService, kAccount, c.keptInKeyring));
    }

    std::vector<std::string> sent;
    for (const Session session : c.launches) {
        auto shell = launchIn(session);
        // Each launch must add one registration to the running count, e.g. 3 after the third
        // launch.
        const auto registrations = backend.waitForRequests(isRegistration, sent.size() + 1, std::chrono::seconds(60));
        ASSERT_EQ(registrations.size(), sent.size() + 1);
        sent.push_back(registrations.back().queryField("uuid").value_or(""));
    }

    // The expected identifier is the one stored before the first launch, or else whatever the
    // first launch sent.
    const std::string identifier = c.keptInKeyring.empty() ? sent.front() : c.keptInKeyring;
    // A looser pattern, any uppercase 8-4-4-4-12 hex layout, since the identifier may be the
    // stored one.
    EXPECT_TRUE(std::regex_match(identifier, std::regex("[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}"))) << identifier;
    // Every launch, in either kind of session, sent the same identifier, and both stores end up
    // holding it.
    EXPECT_EQ(sent, std::vector<std::string>(c.launches.size(), identifier));
    EXPECT_EQ(keyringIdentifier(), identifier);
    EXPECT_EQ(fileIdentifier(sandbox.credentialFilePath()), identifier);
}

INSTANTIATE_TEST_SUITE_P(Table, IdentifierAcrossSessions,
    ::testing::Values(
        SessionsCase { "WithoutThenWithThenWithout", "",
            { Session::WithoutSecretService, Session::WithSecretService, Session::WithoutSecretService } },
        SessionsCase { "WithThenWithoutThenWith", "",
            { Session::WithSecretService, Session::WithoutSecretService, Session::WithSecretService } },
        SessionsCase { "KeptInKeyringOnlyThenWithout", "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9",
            { Session::WithSecretService, Session::WithoutSecretService } }),
    [](const auto& info) { return std::string(info.param.name); });

// What keeps the credential store from giving an identifier.
// A data folder that cannot be made stops the shell before it starts (see the
// folder tests of the security suite), so it is no case here.
enum class Obstacle { LockedKeyring, UnreadableCredentialFile };

struct NoIdentifierCase {
    const char* name;
    Obstacle obstacle;
    Session session;
    const char* line;
};

void PrintTo(const NoIdentifierCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeviceWithoutIdentifier : public RegistrationTest, public ::testing::WithParamInterface<NoIdentifierCase> { };

TEST_P(DeviceWithoutIdentifier, IsNotRegistered)
{
    const NoIdentifierCase& c = GetParam();
    const std::string kept = "0F1E2D3C-4B5A-4978-8695-A4B3C2D1E0F9";
    // Left empty; launchIn adds the bare bus address for a session without Secret Service.
    std::map<std::string, std::optional<std::string>> environment;
    switch (c.obstacle) {
    case Obstacle::LockedKeyring:
        // Kept by the Secret Service alone: the private file has no copy.
        ASSERT_TRUE(storeSecretItem(kService, kAccount, kept));
        ASSERT_TRUE(IntegrationEnvironment::instance().lockSecretService());
        keyringLocked = true;
        break;
    case Obstacle::UnreadableCredentialFile:
        // A directory at the credentials file's path cannot be read as a file.
        ASSERT_EQ(g_mkdir_with_parents(sandbox.credentialFilePath().c_str(), 0700), 0);
        break;
    }

    auto shell = launchIn(c.session, environment);
    // The shell reports why it did not register and keeps running.
    ASSERT_TRUE(shell->waitForLine([&c](const std::string& line) { return line == c.line; }));
    // The identifier line would have come before the request.
    EXPECT_FALSE(shell->waitForLine(
        [](const std::string& line) { return line.starts_with("UUID="); }, std::chrono::milliseconds(0)));
    EXPECT_FALSE(backend.waitForRequest(isRegistration, std::chrono::milliseconds(0)));
    EXPECT_TRUE(shell->isRunning());

    if (c.obstacle == Obstacle::LockedKeyring) {
        // The shell is stopped before the restart so that it no longer uses the Secret Service.
        shell->stop();
        ASSERT_TRUE(IntegrationEnvironment::instance().restartSecretService());
        keyringLocked = false;
        // The stored item is unchanged: a failed read did not replace it with a new identifier.
        EXPECT_EQ(keyringIdentifier(), kept);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DeviceWithoutIdentifier,
    ::testing::Values(NoIdentifierCase { "LockedKeyring", Obstacle::LockedKeyring, Session::WithSecretService,
                          "device not registered: the credential store cannot be read, and may hold its identifier" },
        NoIdentifierCase { "UnreadableCredentialFile", Obstacle::UnreadableCredentialFile,
            Session::WithoutSecretService,
            "device not registered: the credential store cannot be read, and may hold its identifier" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace webshell
