/*
 * Runs the MQTT push service against a real mosquitto broker on a free local port, turning a GLib
 * main loop until each expected event has arrived. The fixture owns the broker, the loop, one
 * notification centre shared by every client, and a temporary data directory. launch() builds a
 * Client, whose observers record every push state notification in posting order. It then sets the
 * service up and registers it for remote notifications. Tests compare each Client's recorded
 * names, user infos, alias results and pushes with what the broker retains or receives, and
 * destroy clients before the fixture removes the data directory.
 */
#include "platform/linux/glib_main_loop.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/push/mqtt_push_service.h"
#include "platform/notification_center.h"
#include "tests/support/console_capture.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/mosquitto_broker.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <memory>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using testing::MosquittoBroker;
using testing::runMainLoopUntil;
using Names = std::vector<std::string>;

// Device topics are built as "push/" followed by this key, and the stored registration file is
// checked not to contain it in plain text.
constexpr char kAppKey[] = "0123456789abcdef01234567";

// Each posting of one of these names appends to both names and userInfos, so the same index in the
// two vectors refers to the same notification.
const char* const kStateNotifications[] = {
    kPushNetworkDidSetupNotification,
    kPushNetworkDidCloseNotification,
    kPushNetworkDidRegisterNotification,
    kPushNetworkDidLoginNotification,
    kPushNetworkDidReceiveMessageNotification,
    kPushServiceErrorNotification,
};

// One answer to setAlias: the code handed to the callback (0 when the broker confirmed it) and the
// alias the callback reports as sent.
struct AliasResult {
    std::int32_t code;
    std::string alias;
};

// One process's push service: its notifications, in order, and its alias
// results.
struct Client {
    // The service is built in the initialiser list but only set up later by launch(), so the
    // observers added in the body are in place before the first setup notification.
    Client(NotificationCenter& center, MainLoop& loop, MqttPushService::Options options)
        : center(center)
        , service(loop, center, std::move(options))
    {
        for (const char* name : kStateNotifications) {
            // The lambdas capture this; each Client lives behind a unique_ptr, so its address
            // stays fixed while the fixture's vector grows.
            tokens.push_back(center.addObserver(name, [this](const Notification& notification) {
                names.push_back(notification.name);
                userInfos.push_back(notification.userInfo);
            }));
        }
        // Remote notifications reach the handler rather than the notification centre; they are
        // kept apart from names and userInfos.
        service.setRemoteNotificationHandler([this](const Json& payload) { pushes.push_back(payload); });
    }
    // The centre outlives every client, so a destroyed client's observers must be removed or a
    // later posting would call a lambda holding a dangling this.
    ~Client()
    {
        for (auto token : tokens)
            center.removeObserver(token);
    }

    // Counts every posting of name so far, so count 2 waits for a second one, e.g. the second
    // login after a broker restart; the ASSERT returns from waitFor only, not from the calling
    // test.
    void waitFor(const std::string& name, std::size_t count = 1)
    {
        ASSERT_TRUE(runMainLoopUntil([&] { return std::count(names.begin(), names.end(), name) >= long(count); }))
            << name << " never came";
    }
    // Asks for an alias and waits for its one result.
    AliasResult setAlias(const std::string& alias)
    {
        // The wait ends at the first result appended after this call, not at any result already
        // recorded.
        const std::size_t before = aliasResults.size();
        service.setAlias(alias, [this](std::int32_t code, const auto&, const std::string& sent) {
            aliasResults.push_back({ code, sent });
        });
        // On timeout the failure is recorded and code -1 is returned, so the caller's comparison
        // fails as well.
        if (!runMainLoopUntil([&] { return aliasResults.size() > before; })) {
            ADD_FAILURE() << "no alias result came";
            return { -1, {} };
        }
        // The newest entry is this request's result when exactly one result came in.
        return aliasResults.back();
    }

    NotificationCenter& center;
    MqttPushService service;
    std::vector<NotificationCenter::ObserverToken> tokens;
    Names names;
    // Optional because a notification may be posted without user info.
    std::vector<OptionalJson> userInfos;
    std::vector<AliasResult> aliasResults;
    std::vector<Json> pushes;
};

class PushServiceIntegration : public ::testing::Test {
protected:
    PushServiceIntegration()
    {
        // g_mkdtemp fills in the XXXXXX in place and creates that directory; the service gets a
        // "webshell" child path inside it.
        char pattern[] = "/tmp/webshell-push-data-XXXXXX";
        dataDirectory = std::string(g_mkdtemp(pattern)) + "/webshell";
    }
    ~PushServiceIntegration() override
    {
        // Clients go first so no service still uses the data directory; g_rmdir removes only empty
        // directories, so the file, then the child, then the parent must go in that order.
        clients.clear();
        g_unlink((dataDirectory + "/push-registration.json").c_str());
        g_rmdir(dataDirectory.c_str());
        GUnique<char> parent(g_path_get_dirname(dataDirectory.c_str()));
        g_rmdir(parent.get());
    }

    Client& launch(std::chrono::milliseconds aliasTimeout = std::chrono::seconds(10),
        const std::string& appKey = kAppKey, const OptionalJson& launchOptions = std::nullopt)
    {
        MqttPushService::Options options;
        options.brokerHost = "127.0.0.1";
        options.brokerPort = broker.port();
        options.dataDirectory = dataDirectory;
        options.aliasTimeout = aliasTimeout;
        // Short retry delays let reconnects, after a broker stop or a late broker start, land well
        // within a main-loop wait.
        options.firstRetryDelay = std::chrono::milliseconds(50);
        options.maximumRetryDelay = std::chrono::milliseconds(200);
        clients.push_back(std::make_unique<Client>(center, loop, options));
        Client& client = *clients.back();
        // The launch options carry a push the application was started from, or nothing.
        client.service.setup(launchOptions, appKey, "Publish channel", true);
        client.service.registerForRemoteNotificationTypes(7);
        return client;
    }
    // Builds push/<key>/device/<registration id><leaf>; it dereferences the registration ID, so it
    // is only valid once one has been set.
    std::string deviceTopic(const Client& client, const std::string& leaf)
    {
        return std::string("push/") + kAppKey + "/device/" + *client.service.registrationID() + leaf;
    }

    MosquittoBroker broker;
    GLibMainLoop loop;
    NotificationCenter center;
    std::string dataDirectory;
    std::vector<std::unique_ptr<Client>> clients;
};

TEST_F(PushServiceIntegration, FreshStartRegistersLogsInAndSetsTheAlias)
{
    Client& client = launch();
    // Before the broker has answered, the registration ID reads as an empty string.
    EXPECT_EQ(client.service.registrationID(), "");
    // Before the first login: the reset waits for the connection.
    client.service.resetBadge();
    client.waitFor(kPushNetworkDidLoginNotification);

    // A first launch posts setup, register and login in that order, so userInfos[1] belongs to the
    // register notification.
    EXPECT_EQ(client.names,
        (Names {
            kPushNetworkDidSetupNotification, kPushNetworkDidRegisterNotification, kPushNetworkDidLoginNotification }));
    const std::string id = client.service.registrationID().value();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(client.userInfos[1], Json({ { "registrationID", id } }));

    struct stat file { };
    ASSERT_EQ(g_stat((dataDirectory + "/push-registration.json").c_str(), &file), 0);
    // The registration file must be readable and writable by its owner alone: mode 0600.
    EXPECT_EQ(file.st_mode & 0777, 0600u);

    const auto result = client.setAlias("pmr_tag_12345");
    EXPECT_EQ(result.code, 0);
    EXPECT_EQ(result.alias, "pmr_tag_12345");
    EXPECT_EQ(Json::parse(broker.retained(deviceTopic(client, "/alias"))), Json({ { "alias", "pmr_tag_12345" } }));
    EXPECT_EQ(Json::parse(broker.retained(deviceTopic(client, "/registration"))),
        Json({ { "registrationID", id }, { "channel", "Publish channel" }, { "production", true },
            { "platform", "linux" } }));
    // The badge reset asked for before login reached the broker once connected.
    EXPECT_EQ(Json::parse(broker.retained(deviceTopic(client, "/badge"))), Json({ { "badge", 0 } }));

    // The client's own check answers at once, but never inside the call.
    bool answered = false;
    // "pmr_tag_" is 8 characters, so this alias is 41 long; the local check rejects it, yet the
    // callback runs only on a later loop turn, so answered is still false right after the call.
    client.service.setAlias(
        "pmr_tag_" + std::string(33, 'a'), [&](std::int32_t, const auto&, const std::string&) { answered = true; });
    EXPECT_FALSE(answered);
    // 41 characters gives 6004, a hyphen gives 6003, and 40 characters (8 plus 32) is accepted
    // with 0.
    EXPECT_EQ(client.setAlias("pmr_tag_" + std::string(33, 'a')).code, 6004);
    EXPECT_EQ(client.setAlias("pmr_tag_a-b").code, 6003);
    EXPECT_EQ(client.setAlias("pmr_tag_" + std::string(32, 'a')).code, 0);
}

TEST_F(PushServiceIntegration, ALaterLaunchKeepsTheRegistration)
{
    Client& first = launch();
    first.waitFor(kPushNetworkDidLoginNotification);
    const auto id = first.service.registrationID();
    // The first service is destroyed before the second starts on the same data directory.
    clients.clear();

    Client& second = launch();
    EXPECT_EQ(second.service.registrationID(), id);
    second.waitFor(kPushNetworkDidLoginNotification);
    // The stored registration is reused, so no register notification is posted this time.
    EXPECT_EQ(second.names, (Names { kPushNetworkDidSetupNotification, kPushNetworkDidLoginNotification }));
}

TEST_F(PushServiceIntegration, AStoredRegistrationCountsOnlyWhenWholeAndForThisKey)
{
    const std::string path = dataDirectory + "/push-registration.json";
    Client& first = launch();
    first.waitFor(kPushNetworkDidLoginNotification);
    const std::string id = *first.service.registrationID();
    clients.clear();
    GUniqueOutPtr<char> contents;
    ASSERT_TRUE(g_file_get_contents(path.c_str(), &contents.outPtr(), nullptr, nullptr));
    const std::string stored = contents.get();
    // The key is a setting: the file keeps only its digest.
    EXPECT_EQ(stored.find(kAppKey), std::string::npos);

    // Each case rewrites the first launch's file and launches again; every case must register
    // anew, and sameID says whether that registration yields the first ID again.
    const struct {
        const char* name;
        std::function<std::string(Json)> edit;
        bool sameID;
    } cases[] = {
        { "incomplete",
            [](Json r) {
                r["complete"] = false;
                return r.dump();
            },
            true },
        { "another key",
            [](Json r) {
                // A digest that no longer matches kAppKey, so the record belongs to another key.
                r["appKeyDigest"] = "0";
                return r.dump();
            },
            false },
        { "damaged", [](Json r) { return r.dump().substr(0, 20); }, false },
        { "not an id",
            [](Json r) {
                r["registrationID"] = "a/b";
                return r.dump();
            },
            false },
    };
    for (const auto& c : cases) {
        // Length -1 means the contents are NUL-terminated; each case starts from the untouched
        // stored text.
        ASSERT_TRUE(g_file_set_contents(path.c_str(), c.edit(Json::parse(stored)).c_str(), -1, nullptr));
        Client& again = launch();
        again.waitFor(kPushNetworkDidLoginNotification);
        EXPECT_EQ(again.names,
            (Names { kPushNetworkDidSetupNotification, kPushNetworkDidRegisterNotification,
                kPushNetworkDidLoginNotification }))
            << c.name;
        EXPECT_EQ(*again.service.registrationID() == id, c.sameID) << c.name;
        // Cleared each round so the next launch is the only service using the file.
        clients.clear();
    }
}

TEST_F(PushServiceIntegration, ABrokerRestartClosesAndLogsInAgain)
{
    Client& client = launch();
    client.waitFor(kPushNetworkDidLoginNotification);
    EXPECT_EQ(client.setAlias("pmr_tag_1").code, 0);

    // The broker restarts on the same port, so the client's retries, 50 to 200 ms apart, reconnect
    // it; after the close come setup and login again, but no register, since the ID is kept.
    broker.stop();
    client.waitFor(kPushNetworkDidCloseNotification);
    broker.start();
    client.waitFor(kPushNetworkDidLoginNotification, 2);
    EXPECT_EQ(client.names,
        (Names { kPushNetworkDidSetupNotification, kPushNetworkDidRegisterNotification,
            kPushNetworkDidLoginNotification, kPushNetworkDidCloseNotification, kPushNetworkDidSetupNotification,
            kPushNetworkDidLoginNotification }));

    // The restarted broker kept nothing; the second alias reaches it anew.
    EXPECT_EQ(client.setAlias("pmr_tag_2").code, 0);
    // The alias is retained by the restarted broker, which started empty.
    EXPECT_EQ(Json::parse(broker.retained(deviceTopic(client, "/alias"))), Json({ { "alias", "pmr_tag_2" } }));
}

TEST_F(PushServiceIntegration, AClientStartedBeforeItsBrokerConnectsOnceItIsUp)
{
    broker.stop();
    Client& client = launch();
    // With no broker to answer, the ID stays empty until the broker comes up.
    EXPECT_EQ(client.service.registrationID(), "");
    broker.start();
    client.waitFor(kPushNetworkDidLoginNotification);
    EXPECT_EQ(client.names,
        (Names {
            kPushNetworkDidSetupNotification, kPushNetworkDidRegisterNotification, kPushNetworkDidLoginNotification }));
}

TEST_F(PushServiceIntegration, AnUnconfirmedAliasTimesOutOnce)
{
    // A 300 ms alias timeout keeps the wait for 6002 short.
    Client& client = launch(std::chrono::milliseconds(300));
    client.waitFor(kPushNetworkDidLoginNotification);

    // A paused broker keeps the connection open but never acknowledges, so the alias request times
    // out with 6002.
    broker.pause();
    EXPECT_EQ(client.setAlias("pmr_tag_1").code, 6002);
    broker.resume();
    // The late acknowledgement of the first request comes before the answer
    // to the second, and gives no second result.
    EXPECT_EQ(client.setAlias("pmr_tag_2").code, 0);
    // Exactly two results: the late acknowledgement of pmr_tag_1 added none.
    EXPECT_EQ(client.aliasResults.size(), 2u);
}

TEST_F(PushServiceIntegration, MessagesAndPushesReachTheShell)
{
    Client& client = launch();
    client.waitFor(kPushNetworkDidLoginNotification);

    // A message on the device topic is posted as a receive notification whose user info is the
    // parsed payload.
    broker.publish(deviceTopic(client, "/message"), R"({"content":"hello","title":"T","extras":{"k":"v"}})");
    client.waitFor(kPushNetworkDidReceiveMessageNotification);
    EXPECT_EQ(
        client.userInfos.back(), Json({ { "content", "hello" }, { "title", "T" }, { "extras", { { "k", "v" } } } }));

    // Addressed by alias, once the broker has confirmed it.
    ASSERT_EQ(client.setAlias("pmr_tag_12345").code, 0);
    // Messages can also be addressed as push/<key>/alias/<alias>/message.
    broker.publish(std::string("push/") + kAppKey + "/alias/pmr_tag_12345/message", R"({"content":"by alias"})");
    client.waitFor(kPushNetworkDidReceiveMessageNotification, 2);
    EXPECT_EQ(client.userInfos.back(), Json({ { "content", "by alias" } }));

    // A payload that is not JSON gives an error notification with an "error" key instead of a
    // message.
    broker.publish(deviceTopic(client, "/message"), "{not json");
    client.waitFor(kPushServiceErrorNotification);
    ASSERT_TRUE(client.userInfos.back() && client.userInfos.back()->contains("error"));

    // The "notification" leaf goes to the remote notification handler, not to the notification
    // centre.
    broker.publish(std::string("push/") + kAppKey + "/alias/pmr_tag_12345/notification", R"({"alert":"Hi","badge":1})");
    ASSERT_TRUE(runMainLoopUntil([&] { return !client.pushes.empty(); }));
    EXPECT_EQ(client.pushes[0], Json({ { "alert", "Hi" }, { "badge", 1 } }));
}

TEST_F(PushServiceIntegration, ReportsReachTheBrokerOnceLoggedIn)
{
    // The "+" wildcard matches any single topic level, so reports from any registration ID are
    // collected.
    const auto received = broker.watch(std::string("push/") + kAppKey + "/device/+/received");
    const Json launchPush = { { "alert", "L" } };
    Client& client
        = launch(std::chrono::seconds(10), kAppKey, Json { { kLaunchOptionsRemoteNotificationKey, launchPush } });
    // The bytes 0xAB, 0x01 are retained as the lowercase hex "ab01", checked at the end.
    client.service.registerDeviceToken({ 0xAB, 0x01 });
    client.service.registerDeviceToken({ 0xCD });
    // The push the application was started from is handed over again once
    // running; it was reported at launch already.
    client.service.handleRemoteNotification(launchPush);
    client.service.handleRemoteNotification(Json { { "alert", "M" } });
    client.waitFor(kPushNetworkDidLoginNotification);

    ASSERT_TRUE(runMainLoopUntil([&] { return received->payloads().size() >= 2; }));
    const auto payloads = received->payloads();
    // Exactly two reports: the launch push, marked "launch", and M, marked "running"; handing the
    // launch push over again added none.
    ASSERT_EQ(payloads.size(), 2u);
    EXPECT_EQ(Json::parse(payloads[0]), Json({ { "notification", launchPush }, { "applicationState", "launch" } }));
    EXPECT_EQ(Json::parse(payloads[1]),
        Json({ { "notification", { { "alert", "M" } } }, { "applicationState", "running" } }));
    EXPECT_EQ(Json::parse(broker.retained(deviceTopic(client, "/token"))), Json({ { "deviceToken", "ab01" } }));
}

TEST_F(PushServiceIntegration, ABadKeyLeavesTheServiceIdle)
{
    ConsoleCapture console;
    Client& idle = launch(std::chrono::seconds(10), "not-a-key");
    // The bad key gives one console line, which must not repeat the key.
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_EQ(console.lines[0].find("not-a-key"), std::string::npos);
    bool answered = false;
    idle.service.setAlias("pmr_tag_1", [&](std::int32_t, const auto&, const std::string&) { answered = true; });

    // A sound client goes through its whole login meanwhile.
    Client& sound = launch();
    sound.waitFor(kPushNetworkDidLoginNotification);
    EXPECT_EQ(sound.setAlias("pmr_tag_1").code, 0);

    EXPECT_EQ(idle.service.registrationID(), "");
    EXPECT_FALSE(answered);
    // Both share one notification centre: the sound client's three are all
    // that was posted.
    EXPECT_EQ(idle.names, sound.names);
    EXPECT_EQ(sound.names.size(), 3u);
}

// A broker whose access rules leave out the alias topic refuses the alias
// with its own reason code: 135, "not authorized".
class PushServiceWithRefusingBroker : public PushServiceIntegration {
protected:
    // The fixture's broker is stopped so only the refusing broker, built with these access rules,
    // serves the test.
    PushServiceWithRefusingBroker()
    {
        broker.stop();
        refusingBroker = std::make_unique<MosquittoBroker>(std::vector<std::string> {
            "topic read push/#",
            "topic write push/+/device/+/registration",
        });
    }

    std::unique_ptr<MosquittoBroker> refusingBroker;
};

TEST_F(PushServiceWithRefusingBroker, ARefusedAliasGivesTheBrokersReasonCode)
{
    // Built by hand because launch() uses the fixture broker's port; no remote notification types
    // are registered here.
    MqttPushService::Options options;
    options.brokerHost = "127.0.0.1";
    options.brokerPort = refusingBroker->port();
    options.dataDirectory = dataDirectory;
    options.firstRetryDelay = std::chrono::milliseconds(50);
    clients.push_back(std::make_unique<Client>(center, loop, options));
    Client& client = *clients.back();
    client.service.setup(std::nullopt, kAppKey, "Publish channel", true);
    client.waitFor(kPushNetworkDidLoginNotification);

    EXPECT_EQ(client.setAlias("pmr_tag_12345").code, 135);
}

} // namespace
} // namespace webshell
