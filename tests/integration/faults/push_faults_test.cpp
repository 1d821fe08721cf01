// The real binary's push service when its broker goes away and comes back,
// and when a flood of custom messages arrives.

#include "platform/json.h"
#include "tests/integration/faults/shell_run.h"
#include "tests/integration/push/mosquitto_broker.h"
#include "tests/support/integration_environment.h"
#include "tools/dev-backend/service_endpoints.h"

#include <gtest/gtest.h>

#include <fstream>

namespace webshell {
namespace {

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

    // Each restart loses what the broker kept; the alias comes back because
    // the shell sets it again at the new login.
    for (std::size_t restart = 1; restart <= 2; ++restart) {
        broker.stop();
        broker.start();
        ASSERT_TRUE(testing::waitForLines(*shell, "TagsAlias回调:0", restart));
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

} // namespace
} // namespace webshell
