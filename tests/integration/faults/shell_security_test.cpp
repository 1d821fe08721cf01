// The real binary under Xvfb against the development backend: what it writes
// to its log and to disk, and where a user id from the backend can lead it.

#include "platform/json/json.h"
#include "tests/integration/faults/raw_http_recorder.h"
#include "tests/integration/faults/shell_run.h"
#include "tests/support/integration_environment.h"
#include "tests/support/mosquitto_broker.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::IntegrationEnvironment;
using testing::kHomePagePrefix;
using testing::MosquittoBroker;
using testing::ShellSandbox;

unsigned modeOf(const std::string& path)
{
    struct stat status { };
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0xFFFF;
}

class ShellSecurity : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        devbackend::addServiceEndpoints(backend);
    }

    // Waits until the backend has served the home page that the shell asked for.
    std::optional<ReceivedRequest> waitForHomePage() const
    {
        return backend.waitForRequest(
            [](const ReceivedRequest& r) { return r.path.starts_with("/pellimora/index.php/Api/Home/"); },
            std::chrono::seconds(60));
    }

    DevBackend backend;
    ShellSandbox sandbox { WEBSHELL_BINARY };
};

TEST_F(ShellSecurity, FullRunLogsNoSettingAndKeepsItsFilesToTheUser)
{
    MosquittoBroker broker;
    const auto settings = testing::distinctiveSettings(backend.origin(), broker.port());
    std::ofstream(sandbox.settingsPath()) << settings.fileText;

    // With every permission the process mask allows, only the shell's own
    // choice of mode keeps its files private.
    const mode_t previousMask = umask(0);
    auto shell = sandbox.launch();
    umask(previousMask);

    ASSERT_TRUE(waitForHomePage());
    ASSERT_TRUE(shell->waitForLineContaining("page answered:"));
    // The first session sets the alias once; the push service logs in again
    // after a broker restart and sets it again; a custom message follows.
    ASSERT_TRUE(testing::waitForLines(*shell, "TagsAlias回调:0", 1));
    broker.stop();
    ASSERT_TRUE(shell->waitForLineContaining("未连接"));
    broker.start();
    ASSERT_TRUE(testing::waitForLines(*shell, "TagsAlias回调:0", 2));
    const std::string userId = testing::userIdOf(*shell);
    broker.publish("push/" + settings.pushAndShareValues.front() + "/alias/pmr_tag_" + userId + "/message",
        R"({"content":"hello","title":"t"})");
    ASSERT_TRUE(shell->waitForLineContaining("userInfo="));
    shell->stop();

    const std::vector<std::string> lines = shell->lines();
    for (const std::string& value : settings.pushAndShareValues) {
        for (const std::string& line : lines)
            EXPECT_EQ(line.find(value), std::string::npos) << "the log shows a setting: " << line;
    }

    // The shell's own files and folders; what WebKit keeps for the site
    // beside them is WebKit's.
    const std::string data = sandbox.root() + "/data/webshell";
    const std::string config = sandbox.root() + "/config/webshell";
    const struct {
        std::string path;
        unsigned mode;
    } files[] = {
        { config, 0700 },
        { sandbox.preferencesPath(), 0600 },
        { data, 0700 },
        { sandbox.root() + "/cache/webshell", 0700 },
        { data + "/push-registration.json", 0600 },
        { data + "/Documents", 0700 },
    };
    for (const auto& file : files)
        EXPECT_EQ(modeOf(file.path), file.mode) << file.path;
}

TEST_F(ShellSecurity, UserIdFromTheBackendStaysInsideItsPathSegment)
{
    // A listener that sees the request line as the web view wrote it: a
    // server would refuse or normalise a path that climbs out of its folder
    // before any handler saw it.
    const struct {
        std::string userId;
        std::string target;
    } cases[] = {
        { "../../x", std::string(kHomePagePrefix) + "..%2F..%2Fx.html" },
        { "a?b#c", std::string(kHomePagePrefix) + "a%3Fb%23c.html" },
    };
    for (const auto& c : cases) {
        testing::RawHttpRecorder recorder([&](const std::string& target) {
            if (target.starts_with("/pellimora/index.php/Api/MyInfo/registerUserByIos"))
                return testing::RawHttpRecorder::Answer { 200, "application/json",
                    Json { { "status", 1 }, { "result", c.userId } }.dump() };
            return testing::RawHttpRecorder::Answer { 200, "text/html", "<html></html>" };
        });
        sandbox.writeSettings(recorder.origin());
        auto shell = sandbox.launch();
        const auto home = recorder.waitForTarget(
            [](const std::string& target) { return !target.starts_with("/pellimora/index.php/Api/MyInfo/"); });
        shell->stop();
        ASSERT_TRUE(home) << c.userId;
        EXPECT_EQ(*home, c.target);
    }
}

TEST_F(ShellSecurity, UnusableFoldersEndTheStartWithOneLineAndStatusTwo)
{
    // The file that stands where a folder should be, and the folder of the
    // shell's that it spoils.
    const struct {
        std::string file;
        std::string folder;
    } cases[] = {
        { "config", "config/webshell" },
        { "cache", "cache/webshell" },
        { "data/webshell", "data/webshell" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ShellSandbox sandbox { WEBSHELL_BINARY };
        sandbox.writeSettings(backend.origin());
        std::filesystem::create_directories(std::filesystem::path(sandbox.root() + "/" + c.file).parent_path());
        std::ofstream(sandbox.root() + "/" + c.file) << "";

        auto shell = sandbox.launch();
        ASSERT_TRUE(shell->waitForExit());
        const int status = shell->stop();
        EXPECT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 2);
        const std::string problem = "Folder " + sandbox.root() + "/" + c.folder + ": cannot be created, as "
            + sandbox.root() + "/" + c.file + " is not a folder";
        const auto lines = shell->lines();
        EXPECT_EQ(std::count(lines.begin(), lines.end(), problem), 1);
    }
}

TEST_F(ShellSecurity, DamagedPreferencesAreReportedOnceAndReplacedAtStart)
{
    sandbox.writeSettings(backend.origin());
    std::filesystem::create_directories(std::filesystem::path(sandbox.preferencesPath()).parent_path());
    std::ofstream(sandbox.preferencesPath()) << R"({"user": "10)";

    auto shell = sandbox.launch();
    ASSERT_TRUE(waitForHomePage());
    ASSERT_TRUE(shell->waitForLineContaining("pmr_tag_"));
    shell->stop();

    const auto lines = shell->lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("Preferences file"); }),
        1);
    std::ifstream file(sandbox.preferencesPath());
    std::stringstream text;
    text << file.rdbuf();
    const Json preferences = Json::parse(text.str(), nullptr, false);
    ASSERT_TRUE(preferences.is_object()) << text.str();
    EXPECT_TRUE(preferences.contains("user") && preferences["user"].is_string());
}

} // namespace
} // namespace webshell
