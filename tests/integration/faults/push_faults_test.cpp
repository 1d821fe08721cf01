// The real binary's push service when its broker goes away and comes back,
// when a flood of custom messages arrives, and when the page keeps asking the
// shell to quit.

#include "platform/json/json.h"
#include "tests/integration/faults/shell_run.h"
#include "tests/support/integration_environment.h"
#include "tests/support/mosquitto_broker.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::ReceivedRequest;
using testing::IntegrationEnvironment;
using testing::MosquittoBroker;
using testing::ShellSandbox;

// The text of the flood's message number `index`. Built by appending, as GCC
// 12 at -O3 warns falsely (-Wrestrict) about "m" + std::to_string(index).
std::string floodContent(int index)
{
    std::string content = "m";
    content += std::to_string(index);
    return content;
}

// Once the backend allows it, the page asks the shell to quit every 0.6 s,
// each request sooner than the one-second fade of the one before.
constexpr char kKeepAskingToQuit[] = R"(
  function askEveryWhile() { bridge.callHandler('exitApplication', 'again'); }
  function waitForLeave() {
    fetch('/may-quit').then(function (answer) { return answer.text(); }).then(function (text) {
      if (text !== 'yes')
        return setTimeout(waitForLeave, 100);
      askEveryWhile();
      setInterval(askEveryWhile, 600);
    });
  }
  waitForLeave();
)";

// How the shell's client left the broker, as the broker logged it
// ("disconnected." when it said goodbye), once it has.
std::optional<std::string> departureOfTheShell(const MosquittoBroker& broker)
{
    // The shell is the one client that connects with a keep-alive of 60 s.
    const std::string arrival = "New client connected from ";
    const std::string shellClient = " (p5, c1, k60).";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        std::optional<std::string> client;
        for (const auto& line : broker.logLines()) {
            if (line.find(arrival) != std::string::npos && line.ends_with(shellClient)) {
                const std::size_t id = line.rfind(" as ") + 4;
                client = "Client " + line.substr(id, line.size() - shellClient.size() - id) + " ";
            } else if (client && line.find(*client) != std::string::npos) {
                return line.substr(line.find(*client) + client->size());
            }
        }
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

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
        broker.publish(messageTopic, Json { { "content", floodContent(i) } }.dump());
    ASSERT_TRUE(testing::waitForLines(*shell, "userInfo=", kMessages));
    ASSERT_TRUE(shell->isRunning());

    std::vector<std::string> contents;
    for (const std::string& line : shell->lines()) {
        if (line.starts_with("userInfo="))
            contents.push_back(Json::parse(line.substr(9))["content"]);
    }
    ASSERT_EQ(contents.size(), std::size_t(kMessages));
    for (int i = 0; i < kMessages; ++i)
        EXPECT_EQ(contents[i], floodContent(i));
}

TEST_F(PushFaults, APageThatKeepsAskingToQuitEndsTheShellInOrderWithStatusZero)
{
    std::atomic<bool> mayQuit = false;
    backend.addPrefixHandler(testing::kHomePagePrefix, [](const ReceivedRequest&) {
        return Answer { 200, "text/html; charset=utf-8", testing::bridgePage(kKeepAskingToQuit) };
    });
    backend.addHandler("/may-quit", [&mayQuit](const ReceivedRequest&) {
        return Answer { 200, "text/plain", mayQuit ? "yes" : "no" };
    });
    auto shell = sandbox.launch();
    // The push connection is up once the push service has logged in.
    ASSERT_TRUE(testing::waitForLines(*shell, "get RegistrationID", 1));
    mayQuit = true;

    // The first request's fade ends the shell, however many follow it.
    ASSERT_TRUE(shell->waitForExit(std::chrono::seconds(30)));
    EXPECT_EQ(shell->stop(), 0);

    // The push service was torn down, its thread told to say goodbye to the
    // broker, rather than dropped with the process.
    const auto departure = departureOfTheShell(broker);
    ASSERT_TRUE(departure);
    EXPECT_EQ(*departure, "disconnected.");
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
