/*
 * Tests DeviceRegistration against fakes for the credential store, advertising identifier,
 * preferences and HTTP session, with a delegate standing in for the screen. RegistrationDoubles
 * puts console lines (prefixed "log:") and delegate calls into one timeline, so a test can check
 * their relative order. Each test calls registerDevice, which reads or creates the stored
 * identifier and queues one GET on the fake session. The test then completes request 0 with
 * succeed or fail to drive the answer handling. Tests that loop over cases build fresh doubles for
 * each case, so no store flag, request or preference carries over between cases.
 */
#include "platform/app/console.h"
#include "shell/device_registration.h"
#include "tests/support/doubles/fake_http.h"
#include "tests/support/doubles/fake_storage.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace webshell {
namespace {

using testing::FakeHttpSession;
using Lines = std::vector<std::string>;

const std::string kIdentifierService = "ghs.mnfdtjqsj.bbce";
const WebOrigin kOrigin { "http", "backend.test", 8080 };
const std::string kBaseURL = "http://backend.test:8080/pellimora/index.php/Api/";

// The registration's platform parts; its console lines and what it tells the
// screen go into one timeline.
class RegistrationDoubles final : public DeviceRegistrationDelegate {
public:
    RegistrationDoubles()
    {
        // The console sink is process-wide, so while this object lives, every console line lands
        // in its timeline.
        setConsoleSinkForTesting([this](std::string_view line) { timeline.push_back("log:" + std::string(line)); });
    }
    // Clearing the sink on destruction stops later lines from reaching a lambda that captured a
    // destroyed this.
    ~RegistrationDoubles() { setConsoleSinkForTesting({}); }
    // Copies are deleted because the sink lambda captures this, so a copy would still log into the
    // original.
    RegistrationDoubles(const RegistrationDoubles&) = delete;
    RegistrationDoubles& operator=(const RegistrationDoubles&) = delete;

    // Each call builds a new registration over the same fakes and delegate, which is how a test
    // stages a later launch that finds earlier state.
    DeviceRegistration make()
    {
        return DeviceRegistration(
            DeviceIdentityStores { credentialStore, advertisingIdentifier, preferences }, kOrigin, session, *this);
    }

    std::string storedIdentifier() { return credentialStore.items[{ kIdentifierService, "UUID" }]; }
    bool logged(const std::string& line) const
    {
        return std::find(timeline.begin(), timeline.end(), "log:" + line) != timeline.end();
    }
    // What the screen was told, in order.
    Lines outcome() const
    {
        // Dropping every "log:" entry leaves only the delegate calls, in the order they arrived.
        Lines told;
        std::copy_if(timeline.begin(), timeline.end(), std::back_inserter(told),
            [](const std::string& entry) { return !entry.starts_with("log:"); });
        return told;
    }

    testing::FakeCredentialStore credentialStore;
    testing::FakeAdvertisingIdentifier advertisingIdentifier;
    testing::FakePreferences preferences;
    FakeHttpSession session;
    Lines timeline;

private:
    void registrationDidEnd() override { timeline.push_back("end"); }
    void registrationDidFindHomePage(const std::string& url) override { timeline.push_back("homePage:" + url); }
    void registrationDidStoreUserId(const std::string& userId) override { timeline.push_back("userId:" + userId); }
};

class Registration : public ::testing::Test {
protected:
    RegistrationDoubles platform;
    // Declared after platform, so platform is constructed first, and make() only ever sees fully
    // built fakes.
    DeviceRegistration registration { platform.make() };
};

TEST_F(Registration, FirstLaunchCreatesStoresAndSendsAnIdentifier)
{
    registration.registerDevice();
    // The identifier is read only after registerDevice, because a first launch is what creates and
    // stores it.
    const std::string identifier = platform.storedIdentifier();
    EXPECT_TRUE(platform.logged("UUID=" + identifier));
    ASSERT_EQ(platform.session.requests.size(), 1u);
    EXPECT_EQ(platform.session.requests[0].method, "GET");
    EXPECT_EQ(platform.session.requests[0].url,
        kBaseURL + "MyInfo/registerUserByIos?uuid=" + identifier + "&idfa=6D92078A-8246-4BA4-AE5B-76104861E7DC");
    // Canonical upper-case form.
    ASSERT_EQ(identifier.size(), 36u);
    // A 36-character identifier is 32 hex digits plus hyphens at 8, 13, 18 and 23, which is the
    // 8-4-4-4-12 grouping.
    for (std::size_t i : { 8u, 13u, 18u, 23u })
        EXPECT_EQ(identifier[i], '-');
    EXPECT_EQ(identifier.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    // The GET is still pending, so nothing has reached the screen yet.
    EXPECT_TRUE(platform.outcome().empty());

    // The next launch sends the same identifier and writes nothing.
    DeviceRegistration second = platform.make();
    second.registerDevice();
    ASSERT_EQ(platform.session.requests.size(), 2u);
    EXPECT_NE(platform.session.requests[1].url.find("uuid=" + identifier + "&"), std::string::npos);
    // The one write is from the first launch; the second launch found the value and wrote nothing.
    EXPECT_EQ(platform.credentialStore.writeCount, 1);
}

TEST_F(Registration, StoredValueIsSentUnchangedAndNotReplaced)
{
    // The seeded value is deliberately not in the canonical form, to show that it is neither
    // checked nor regenerated.
    platform.credentialStore.items[{ kIdentifierService, "UUID" }] = "abc-lower-case";
    registration.registerDevice();
    EXPECT_EQ(platform.credentialStore.writeCount, 0);
    EXPECT_TRUE(platform.logged("UUID=abc-lower-case"));
    EXPECT_NE(platform.session.requests.at(0).url.find("uuid=abc-lower-case&"), std::string::npos);
}

TEST_F(Registration, WithoutADeviceIdentifierTheDeviceIsNotRegistered)
{
    // writes is the expected write count: 0 when the store cannot be read, and 1 when a fresh
    // identifier was tried but its write failed.
    const struct {
        const char* name;
        bool unavailable;
        bool readFails;
        bool writeFails;
        int writes;
        const char* line;
    } cases[] = {
        { "store cannot be read", false, true, false, 0,
            "device not registered: the credential store cannot be read, and may hold its identifier" },
        { "no store at all", true, false, false, 0,
            "device not registered: the credential store cannot be read, and may hold its identifier" },
        { "identifier cannot be stored", false, false, true, 1,
            "device not registered: the credential store keeps no device identifier" },
    };
    for (const auto& c : cases) {
        RegistrationDoubles p;
        p.credentialStore.unavailable = c.unavailable;
        p.credentialStore.readFails = c.readFails;
        p.credentialStore.writeFails = c.writeFails;
        DeviceRegistration r = p.make();
        r.registerDevice();
        EXPECT_TRUE(p.session.requests.empty()) << c.name;
        // The loading overlay goes, and nothing loads.
        EXPECT_EQ(p.timeline, (Lines { "log:" + std::string(c.line), "end" })) << c.name;
        // A store that cannot be read may hold an identifier: never replace it.
        EXPECT_EQ(p.credentialStore.writeCount, c.writes) << c.name;
    }
}

TEST_F(Registration, MissingAdvertisingIdentifierGoesOutAsNull)
{
    // With the advertising identifier absent, the URL carries the literal text "(null)" in its
    // place.
    platform.advertisingIdentifier.value.reset();
    registration.registerDevice();
    ASSERT_EQ(platform.session.requests.size(), 1u);
    EXPECT_TRUE(platform.session.requests[0].url.ends_with("&idfa=(null)"));
}

TEST_F(Registration, RegisteredAnswerStoresUserAndLoadsHomePage)
{
    registration.registerDevice();
    // Clearing drops the registration's own log line, so only what the answer causes is compared.
    platform.timeline.clear();
    // Status 1 with a string result is the registered case. The expected order is: the overlay
    // ends, the answer is logged, then the home page URL built from the base URL and user id
    // "123", then the tag log, then the stored user id.
    platform.session.succeed(0, Json { { "status", 1 }, { "result", "123" } });
    EXPECT_EQ(platform.preferences.values.at("user"), Json("123"));
    EXPECT_EQ(platform.timeline,
        (Lines { "end", R"(log:infoDic={"result":"123","status":1})",
            "homePage:" + kBaseURL + "Home/index/user_id/123.html", "log:pmr_tag_123", "userId:123" }));
}

TEST_F(Registration, UnregisteredAnswersOnlyDismissAndLog)
{
    // None of these is a registered answer: status 2, a null status, an array, no answer at all,
    // and status 1 whose result is the number 9 rather than the text "9".
    const OptionalJson answers[] = { Json { { "status", 2 }, { "result", "9" } }, Json { { "status", nullptr } },
        Json::array({ 1 }), std::nullopt, Json { { "status", 1 }, { "result", 9 } } };
    for (const auto& answer : answers) {
        RegistrationDoubles p;
        // A preset user shows that an unregistered answer leaves the preference as it was.
        p.preferences.values["user"] = "earlier";
        DeviceRegistration r = p.make();
        r.registerDevice();
        p.session.succeed(0, answer);
        EXPECT_EQ(p.outcome(), Lines { "end" }) << describe(answer);
        EXPECT_TRUE(p.logged("infoDic=" + describe(answer)));
        EXPECT_EQ(p.preferences.values.at("user"), Json("earlier"));
    }
}

TEST_F(Registration, FailedRegistrationDismissesAndLogsWhatFailed)
{
    platform.preferences.values["user"] = "earlier";
    registration.registerDevice();
    platform.timeline.clear();
    // The failure text is logged after the overlay ends, and nothing is loaded or stored.
    platform.session.fail(0, "Request failed: unacceptable status code 503");
    EXPECT_EQ(
        platform.timeline, (Lines { "end", "log:registration failed: Request failed: unacceptable status code 503" }));
    EXPECT_EQ(platform.preferences.values.at("user"), Json("earlier"));
}

} // namespace
} // namespace webshell
