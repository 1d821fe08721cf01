/*
 * Tests for PushStateObserver, which listens on a notification center for push network events,
 * writes a console line for each, asks the push service for its registration id on login and sets
 * an alias of "pmr_tag_" plus the stored user text. The PushState fixture builds the observer over
 * fakes and starts observation in its constructor. Its post() clears the captured console before
 * posting, so each case sees only its own lines. Other cases replay logins, closes and
 * registration answers in order, then invoke the alias callbacks the fake recorded to check the
 * result line each one writes.
 */
#include "platform/push/push_service.h"
#include "shell/push_state_observer.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/fake_services.h"
#include "tests/support/doubles/fake_storage.h"

#include <gtest/gtest.h>

#include <memory>

namespace webshell {
namespace {

using testing::ConsoleCapture;
using Lines = std::vector<std::string>;

// Keeps only the fake's setAlias calls with the nine-character "setAlias:" prefix removed, so
// "setAlias:pmr_tag_1" yields "pmr_tag_1".
Lines aliasRequestsOf(const testing::FakePushService& pushService)
{
    Lines requests;
    for (const auto& call : pushService.calls) {
        if (call.starts_with("setAlias:"))
            requests.push_back(call.substr(9));
    }
    return requests;
}

// The push owner's platform parts, and nothing else.
struct PushDoubles {
    NotificationCenter notificationCenter;
    testing::FakePushService pushService;
    testing::FakePreferences preferences;
};

class PushState : public ::testing::Test {
protected:
    // Observation starts here, so tests that reset observer check what happens once it is
    // destroyed.
    PushState() { observer->observePushNotifications(); }

    // Only the lines written from here on: start-up writes its own.
    Lines post(const std::string& name, const OptionalJson& userInfo = std::nullopt)
    {
        console.lines.clear();
        platform.notificationCenter.post(Notification { name, userInfo });
        return console.lines;
    }
    Lines login() { return post(kPushNetworkDidLoginNotification); }
    Lines aliasRequests() const { return aliasRequestsOf(platform.pushService); }

    ConsoleCapture console;
    PushDoubles platform;
    // Declared after console and platform, so it is built after the fakes it refers to and
    // destroyed before them.
    std::unique_ptr<PushStateObserver> observer
        = std::make_unique<PushStateObserver>(platform.notificationCenter, platform.pushService, platform.preferences);
};

TEST_F(PushState, EachNotificationWritesItsHandlersLines)
{
    // A missing registration id or error member, or no user info at all, prints "(null)", and an
    // error that is not text is printed as its JSON.
    const struct {
        const char* name;
        OptionalJson userInfo;
        Lines lines;
    } cases[] = {
        { kPushNetworkDidSetupNotification, std::nullopt, { "已连接" } },
        { kPushNetworkDidCloseNotification, std::nullopt, { "未连接" } },
        { kPushNetworkDidRegisterNotification, Json { { "registrationID", "1a0018970a9cf0d3b5a" } },
            { R"({"registrationID":"1a0018970a9cf0d3b5a"})", "已注册" } },
        { kPushNetworkDidRegisterNotification, std::nullopt, { "(null)", "已注册" } },
        { kPushNetworkDidReceiveMessageNotification,
            Json { { "content", "你好" }, { "title", "t" }, { "extras", { { "k", 1 } } } },
            { R"(userInfo={"content":"你好","extras":{"k":1},"title":"t"})" } },
        { kPushNetworkDidReceiveMessageNotification, std::nullopt, { "userInfo=(null)" } },
        { kPushServiceErrorNotification, Json { { "error", "connection refused" } }, { "connection refused" } },
        { kPushServiceErrorNotification, Json { { "error", { { "code", 5 } } } }, { R"({"code":5})" } },
        { kPushServiceErrorNotification, Json::object(), { "(null)" } },
        { kPushServiceErrorNotification, std::nullopt, { "(null)" } },
    };
    // describe() adds the user info to the failure message, since several cases share a
    // notification name.
    for (const auto& c : cases)
        EXPECT_EQ(post(c.name, c.userInfo), c.lines) << c.name << " " << describe(c.userInfo);
}

TEST_F(PushState, ObservationsEndWithTheScreen)
{
    // Once the observer is destroyed, no handler may write a line, including login's registration
    // id request.
    observer.reset();
    EXPECT_EQ(post(kPushNetworkDidSetupNotification), Lines {});
    EXPECT_EQ(login(), Lines {});
    EXPECT_EQ(post(kPushServiceErrorNotification, Json { { "error", "x" } }), Lines {});
}

TEST_F(PushState, LoginSetsTheAliasOnlyForAStoredText)
{
    const struct {
        OptionalJson user;
        std::optional<std::string> alias;
    } cases[] = {
        { std::nullopt, std::nullopt },
        { Json(12345), std::nullopt },
        { Json(nullptr), std::nullopt },
        { Json { { "id", "12345" } }, std::nullopt },
        { Json("12345"), "pmr_tag_12345" },
        { Json(""), "pmr_tag_" },
        { Json(" 12 345 "), "pmr_tag_ 12 345 " },
        { Json(std::string(32, 'a')), "pmr_tag_" + std::string(32, 'a') },
        { Json(std::string(33, 'a')), "pmr_tag_" + std::string(33, 'a') },
    };
    // Each pass clears the fake's calls and the stored user, so one case's alias requests never
    // reach the next.
    for (const auto& c : cases) {
        platform.pushService.calls.clear();
        platform.preferences.values.erase("user");
        if (c.user)
            platform.preferences.values["user"] = *c.user;
        // Login always asks for the registration id, but only a stored JSON string gives an alias.
        // Numbers, null and objects give none, and the text is used as it stands, untrimmed and
        // not cut to length, as the 33-character case shows.
        EXPECT_EQ(login(), Lines { "get RegistrationID" }) << describe(c.user);
        EXPECT_EQ(aliasRequests(), c.alias ? Lines { *c.alias } : Lines {}) << describe(c.user);
    }
}

TEST_F(PushState, LoginWithoutRegistrationIdDoesNothing)
{
    platform.preferences.values["user"] = "12345";
    // With no registration id, login writes nothing and sets no alias, while an empty id proceeds
    // like any other.
    platform.pushService.registrationId = std::nullopt;
    EXPECT_EQ(login(), Lines {});
    EXPECT_EQ(aliasRequests(), Lines {});

    // An empty registration id is still an id.
    platform.pushService.registrationId = "";
    EXPECT_EQ(login(), Lines { "get RegistrationID" });
    EXPECT_EQ(aliasRequests(), Lines { "pmr_tag_12345" });
}

TEST_F(PushState, EveryLoginSendsTheAliasStoredAtThatMoment)
{
    // The first login finds no stored user and requests nothing, and each later login reads the
    // user anew.
    login();
    platform.preferences.values["user"] = "12345";
    login();
    platform.preferences.values["user"] = "678";
    login();
    EXPECT_EQ(aliasRequests(), (Lines { "pmr_tag_12345", "pmr_tag_678" }));
}

// What reaches the observer, in the order the main loop delivers it. A
// registration that fails tells it nothing.
enum class Event { Login, Close, RegisteredAs123, RegistrationFails };

TEST(PushAlias, FollowsTheUserThatRegistrationStoresWhileLoggedIn)
{
    using enum Event;
    const struct {
        const char* name;
        std::optional<std::string> storedUser;
        std::optional<std::string> registrationId;
        std::vector<Event> events;
        Lines aliases;
    } cases[] = {
        { "login before the first answer", std::nullopt, "rid", { Login, RegisteredAs123 }, { "pmr_tag_123" } },
        { "login with an earlier user", "77", "rid", { Login, RegisteredAs123 }, { "pmr_tag_77", "pmr_tag_123" } },
        { "answer before the login", std::nullopt, "rid", { RegisteredAs123, Login }, { "pmr_tag_123" } },
        { "closed before the answer", "77", "rid", { Login, Close, RegisteredAs123 }, { "pmr_tag_77" } },
        { "closed, answer, login again", std::nullopt, "rid", { Login, Close, RegisteredAs123, Login },
            { "pmr_tag_123" } },
        { "failed registration", "77", "rid", { Login, RegistrationFails }, { "pmr_tag_77" } },
        { "no push registration id", std::nullopt, std::nullopt, { Login, RegisteredAs123 }, {} },
    };
    for (const auto& c : cases) {
        // Each case gets fresh fakes and its own observer, replays its events, then checks the
        // alias requests in order.
        PushDoubles platform;
        platform.pushService.registrationId = c.registrationId;
        if (c.storedUser)
            platform.preferences.values["user"] = *c.storedUser;
        PushStateObserver observer(platform.notificationCenter, platform.pushService, platform.preferences);
        observer.observePushNotifications();
        for (const Event event : c.events) {
            switch (event) {
            case Login:
                platform.notificationCenter.post(Notification { kPushNetworkDidLoginNotification, std::nullopt });
                break;
            case Close:
                platform.notificationCenter.post(Notification { kPushNetworkDidCloseNotification, std::nullopt });
                break;
            case RegisteredAs123:
                // Registration stores the user in preferences and then tells the observer. The
                // expected aliases show that it sets the alias only while logged in and not closed
                // since.
                platform.preferences.setObject("123", "user");
                observer.registrationDidStoreUserId("123");
                break;
            case RegistrationFails:
                // A failed registration neither stores a user nor notifies the observer.
                break;
            }
        }
        const Lines aliases = aliasRequestsOf(platform.pushService);
        EXPECT_EQ(aliases, c.aliases) << c.name;
        // Callbacks are matched to requests by index, so they are replayed only when the requests
        // came out as expected.
        if (aliases != c.aliases)
            continue;

        // Every request reports to the observer's one result callback.
        ConsoleCapture console;
        Lines resultLines;
        for (std::size_t i = 0; i < c.aliases.size(); ++i) {
            // Each recorded callback gets result 0, no tags and its own alias, and the expected
            // line holds code, tags and alias with a line feed after each.
            platform.pushService.aliasCallbacks.at(i)(0, std::nullopt, c.aliases[i]);
            resultLines.push_back("TagsAlias回调:0, \ntags: (null), \nalias: " + c.aliases[i] + "\n");
        }
        EXPECT_EQ(console.lines, resultLines) << c.name;
    }
}

TEST_F(PushState, AliasResultIsOneLine)
{
    platform.preferences.values["user"] = "12345";
    login();
    login();
    // Two logins with a stored user give two alias requests, each with its own callback, and each
    // result is written as one console entry, whether it is 0 or the error code 6004.
    ASSERT_EQ(platform.pushService.aliasCallbacks.size(), 2u);

    console.lines.clear();
    platform.pushService.aliasCallbacks[0](0, std::nullopt, "pmr_tag_12345");
    platform.pushService.aliasCallbacks[1](6004, std::nullopt, "pmr_tag_12345");
    EXPECT_EQ(console.lines,
        (Lines { "TagsAlias回调:0, \ntags: (null), \nalias: pmr_tag_12345\n",
            "TagsAlias回调:6004, \ntags: (null), \nalias: pmr_tag_12345\n" }));
}

TEST_F(PushState, AliasResultAfterTheScreenIsGoneIsDropped)
{
    platform.preferences.values["user"] = "12345";
    login();
    auto callback = platform.pushService.aliasCallbacks.at(0);
    // The callback outlives the observer, and calling it after the reset must write nothing.
    observer.reset();
    console.lines.clear();
    callback(0, std::nullopt, "pmr_tag_12345");
    EXPECT_EQ(console.lines, Lines {});
}

} // namespace
} // namespace webshell
