// The real binary's push service when its broker goes away and comes back,
// and when a flood of custom messages arrives.

#include "platform/json/json.h"
#include "tests/integration/faults/shell_run.h"
#include "tests/support/integration_environment.h"
#include "tests/support/mosquitto_broker.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::MosquittoBroker;
using testing::ShellSandbox;

class PushFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(IntegrationEnvironment::instance().requireSecretService());
        devbackend::addServiceEndpoints(backend);
        std::ofstream(sandbox.settingsPath()) << settings.fileText;
    }

    const std::string& appKey() const { return settings.pushAndShareValues.front(); }

    MosquittoBroker broker;
    devbackend::DevBackend backend;
    testing::DistinctiveSettings settings = testing::distinctiveSettings(backend.origin(), broker.port());
    ShellSandbox sandbox { WEBSHELL_BINARY };
};

TEST_F(PushFaults, EveryBrokerRestartSetsTheAliasAgainAndAFloodArrivesInOrder)
{
    auto shell = sandbox.launch();
    const std::string userId = testing::userIdOf(*shell);
    ASSERT_FALSE(userId.empty());
    const auto registered
        = shell->waitForLine([](const std::string& line) { return line.starts_with("{\"registrationID\""); });
    ASSERT_TRUE(registered);
    const std::string aliasTopic
        = "push/" + appKey() + "/device/" + Json::parse(*registered)["registrationID"].get<std::string>() + "/alias";

    // The first session sets the alias once, at the login or at the
    // registration answer, whichever comes last. Each restart loses what the
    // broker kept; the alias comes back because the shell sets it again at
    // the new login.
    ASSERT_TRUE(testing::waitForLines(*shell, "TagsAlias回调:0", 1));
    for (std::size_t restart = 1; restart <= 2; ++restart) {
        broker.stop();
        broker.start();
        ASSERT_TRUE(testing::waitForLines(*shell, "TagsAlias回调:0", restart + 1));
        EXPECT_EQ(Json::parse(broker.retained(aliasTopic)), Json({ { "alias", "pmr_tag_" + userId } }));
    }

    constexpr int kMessages = 1000;
    const std::string messageTopic = "push/" + appKey() + "/alias/pmr_tag_" + userId + "/message";
    for (int i = 0; i < kMessages; ++i)
        broker.publish(messageTopic, Json { { "content", "m" + std::to_string(i) } }.dump());
    ASSERT_TRUE(testing::waitForLines(*shell, "userInfo=", kMessages));
    ASSERT_TRUE(shell->isRunning());

    std::vector<std::string> contents;
    for (const std::string& line : shell->lines()) {
        if (line.starts_with("userInfo="))
            contents.push_back(Json::parse(line.substr(9))["content"]);
    }
    ASSERT_EQ(contents.size(), std::size_t(kMessages));
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(contents[i], "m" + std::to_string(i));
}

struct LateAnswerCase {
    const char* name;
    // The user id an earlier launch stored, or the empty text.
    const char* storedUser;
};

void PrintTo(const LateAnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Holds the backend's thread until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_opened.notify_all();
    }
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait(lock, [this] { return m_open; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

class RegistrationAfterLogin : public PushFaults, public ::testing::WithParamInterface<LateAnswerCase> {
protected:
    // Whatever the test did, the backend can stop.
    void TearDown() override { answer->open(); }

    std::shared_ptr<Gate> answer = std::make_shared<Gate>();
};

TEST_P(RegistrationAfterLogin, SetsTheAliasOfTheUserItStores)
{
    if (*GetParam().storedUser) {
        std::filesystem::create_directories(std::filesystem::path(sandbox.preferencesPath()).parent_path());
        std::ofstream(sandbox.preferencesPath()) << Json { { "user", GetParam().storedUser } }.dump();
    }
    backend.addHandler(std::string(devbackend::kApiPath) + "MyInfo/registerUserByIos",
        [answer = answer](const devbackend::ReceivedRequest&) {
            answer->wait();
            return devbackend::Answer { 200, "application/json", R"({"status":1,"result":"2002"})" };
        });
    auto shell = sandbox.launch();
    const auto registered
        = shell->waitForLine([](const std::string& line) { return line.starts_with("{\"registrationID\""); });
    ASSERT_TRUE(registered);
    ASSERT_TRUE(shell->waitForLine([](const std::string& line) { return line == "get RegistrationID"; }));

    answer->open();
    ASSERT_TRUE(shell->waitForLine([](const std::string& line) { return line == "alias: pmr_tag_2002"; }));
    const std::string aliasTopic
        = "push/" + appKey() + "/device/" + Json::parse(*registered)["registrationID"].get<std::string>() + "/alias";
    EXPECT_EQ(Json::parse(broker.retained(aliasTopic)), Json({ { "alias", "pmr_tag_2002" } }));
}

INSTANTIATE_TEST_SUITE_P(Table, RegistrationAfterLogin,
    ::testing::Values(LateAnswerCase { "FirstLaunch", "" }, LateAnswerCase { "EarlierUserStored", "77" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace webshell
