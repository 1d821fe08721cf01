// The libsoup session against a backend that misbehaves: gone altogether,
// answering with more than any answer should hold, without end, nested past
// what can be walked, or answering many requests at once in its own order.
// Whatever the backend does, each request ends in exactly one of its two
// handlers, and the process lives on; a registration that fails says why in
// one log line.

#include "bench/process_memory.h"
#include "platform/linux/soup_http_client.h"
#include "platform/linux/soup_http_session.h"
#include "tests/support/console_capture.h"
#include "tests/support/doubles/test_platform.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/reserved_port.h"
#include "tools/dev-backend/dev_backend.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <random>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::ConsoleCapture;
using testing::runMainLoopUntil;
using testing::TestPlatform;

const std::set<std::string> kAccepted { "application/json", "text/json", "text/plain", "text/html" };
const HttpDefaultHeaders kHeaders { "en-US;q=1", "webshell/1.0.0 (Test Machine; Linux; Scale/1.00)" };

struct Outcome {
    int successCalls = 0;
    int failureCalls = 0;
    bool answerWasGiven = false;
    std::string imageURL;
    std::string error;

    int calls() const { return successCalls + failureCalls; }
    HttpSession::Success success()
    {
        return [this](const OptionalJson& answer) {
            ++successCalls;
            answerWasGiven = answer.has_value();
            if (answer && answer->is_object() && answer->contains("success") && (*answer)["success"].is_string())
                imageURL = (*answer)["success"];
        };
    }
    HttpSession::Failure failure()
    {
        return [this](const HttpError& e) {
            ++failureCalls;
            error = e.description;
        };
    }
};

class BackendFaults : public ::testing::Test {
protected:
    BackendFaults() { session.setAcceptableContentTypes(kAccepted); }

    // Waits for the request's handler, then for one more request through the
    // same session: a second call of the first request's handlers would have
    // come by then.
    void finish(const Outcome& outcome)
    {
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.calls() > 0; }, std::chrono::seconds(120)));
        backend.addHandler("/flush", [](const ReceivedRequest&) { return Answer { 200, "application/json", "{}" }; });
        Outcome flush;
        session.GET(backend.origin() + "/flush", flush.success(), flush.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return flush.calls() > 0; }));
    }

    DevBackend backend;
    SoupHttpSession session { kHeaders };
};

TEST_F(BackendFaults, BackendNotRunningFailsTheRequestOnce)
{
    const testing::ReservedPort closed;
    Outcome outcome;
    session.GET(
        "http://127.0.0.1:" + std::to_string(closed.number()) + "/pellimora/index.php/Api/MyInfo/registerUserByIos",
        outcome.success(), outcome.failure());
    finish(outcome);
    EXPECT_EQ(outcome.failureCalls, 1);
    EXPECT_EQ(outcome.successCalls, 0);
    EXPECT_FALSE(outcome.error.empty());
}

TEST_F(BackendFaults, AnswersThatCannotBeUsedFailOnceAndLeaveTheProcessWhole)
{
    const int depth = 200000;
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        // 64 MB that is not JSON, with a content type that is accepted.
        { "HugeNonJSON", { 200, "text/html", std::string(64 << 20, '<') } },
        // Valid JSON nested so deep that walking it recursively would take
        // the stack.
        { "NestedTooDeep", { 200, "application/json", std::string(depth, '[') + std::string(depth, ']') } },
    };
    for (const auto& c : cases) {
        backend.addHandler("/answer", [&](const ReceivedRequest&) { return c.answer; });
        Outcome outcome;
        session.GET(backend.origin() + "/answer", outcome.success(), outcome.failure());
        finish(outcome);
        EXPECT_EQ(outcome.failureCalls, 1) << c.name;
        EXPECT_EQ(outcome.successCalls, 0) << c.name;
    }
}

TEST_F(BackendFaults, AnswersPastTheBoundFailOnceWithoutBeingHeld)
{
    const struct {
        const char* name;
        Answer answer;
    } cases[] = {
        // About 1 MB on the wire that unpacks to 1 GiB.
        { "GzipBomb",
            { 200, "application/json", devbackend::gzipped(std::string(1 << 20, ' '), 1024), {}, {},
                { { "Content-Encoding", "gzip" } } } },
        // Chunks of JSON white space for as long as anyone reads them.
        { "EndlessChunkedBody", { 200, "application/json", std::string(64 * 1024, ' '), {}, {}, {}, true } },
    };
    for (const auto& c : cases) {
        backend.addHandler("/answer", [&](const ReceivedRequest&) { return c.answer; });
        Outcome outcome;
        bench::PeakMemoryGrowth growth;
        session.GET(backend.origin() + "/answer", outcome.success(), outcome.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.calls() > 0; })) << c.name;
        EXPECT_LT(growth.kibSoFar(), 64 * 1024) << c.name;
        finish(outcome);
        EXPECT_EQ(outcome.failureCalls, 1) << c.name;
        EXPECT_EQ(outcome.successCalls, 0) << c.name;
    }
}

TEST_F(BackendFaults, TwentyUploadsAnsweredInRandomOrderEachReachTheirOwnHandlerOnce)
{
    // Each upload names itself in its body; the backend answers each after a
    // random delay, and fails every fifth with a server error.
    backend.addHandler("/pellimora/index.php/Api/MyInfo/iosUploadImg", [](const ReceivedRequest& request) {
        thread_local std::mt19937 random(20261214);
        const int number = std::stoi(request.body.substr(request.body.find('=') + 1));
        Answer answer { 200, "application/json",
            R"({"success":"http://img.example.com/)" + std::to_string(number) + R"(.jpg"})",
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 400)(random)) };
        if (number % 5 == 4)
            answer.status = 500;
        return answer;
    });

    constexpr int kUploads = 20;
    std::vector<Outcome> outcomes(kUploads);
    for (int i = 0; i < kUploads; ++i) {
        session.POST(backend.apiBaseURL() + "MyInfo/iosUploadImg",
            HttpBody { "application/x-www-form-urlencoded", "n=" + std::to_string(i) }, outcomes[i].success(),
            outcomes[i].failure());
    }
    ASSERT_TRUE(runMainLoopUntil(
        [&] { return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.calls() > 0; }); }));
    finish(outcomes.front());

    for (int i = 0; i < kUploads; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(outcomes[i].calls(), 1);
        if (i % 5 == 4) {
            EXPECT_EQ(outcomes[i].failureCalls, 1);
            EXPECT_FALSE(outcomes[i].error.empty());
        } else {
            EXPECT_EQ(outcomes[i].successCalls, 1) << outcomes[i].error;
            EXPECT_EQ(outcomes[i].imageURL, "http://img.example.com/" + std::to_string(i) + ".jpg");
        }
    }
}

// A certificate for 127.0.0.1 that no authority signed, with its key.
constexpr char kSelfSignedCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBkTCCATagAwIBAgIUSFCip1gUUAW9UdNYT1D5keDfk9UwCgYIKoZIzj0EAwIw
FDESMBAGA1UEAwwJMTI3LjAuMC4xMCAXDTI2MTIxNDEzNDAwOVoYDzIxMjYxMTIw
MTM0MDA5WjAUMRIwEAYDVQQDDAkxMjcuMC4wLjEwWTATBgcqhkjOPQIBBggqhkjO
PQMBBwNCAARDnzFz60I/byr1i/45onDEGPCGtLmzlLE5iYRu2Y4OjEPsqF1eWm15
y3InmfiCqUAy7NdywZ1NoVmcOcAQuhMeo2QwYjAdBgNVHQ4EFgQUgQBKzLIzlgOq
D85nFaY5g/1ZNDIwHwYDVR0jBBgwFoAUgQBKzLIzlgOqD85nFaY5g/1ZNDIwDwYD
VR0TAQH/BAUwAwEB/zAPBgNVHREECDAGhwR/AAABMAoGCCqGSM49BAMCA0kAMEYC
IQD5H2qv5FbSpu7jtHpSLWukOjNccyRnhpqhmntSiDhGjAIhAO5kWI5KUorYjETw
01BsFb7bQyhZ15pW4OQQky5r++ND
-----END CERTIFICATE-----
-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQg0uht6+7D1Am8tyrm
ZJkgAUjjalLmNLM58MSX4w3nNnehRANCAARDnzFz60I/byr1i/45onDEGPCGtLmz
lLE5iYRu2Y4OjEPsqF1eWm15y3InmfiCqUAy7NdywZ1NoVmcOcAQuhMe
-----END PRIVATE KEY-----
)";

// An HTTPS server on 127.0.0.1, served by the test's main loop, whose
// certificate no client accepts.
class UntrustedTLSServer {
public:
    UntrustedTLSServer()
    {
        GUniqueOutPtr<GError> error;
        auto certificate = adoptGRef(g_tls_certificate_new_from_pem(kSelfSignedCertificate, -1, &error.outPtr()));
        if (!certificate)
            throw std::runtime_error(error->message);
        m_server = adoptGRef(soup_server_new("tls-certificate", certificate.get(), nullptr));
        auto address = adoptGRef(g_inet_socket_address_new_from_string("127.0.0.1", 0));
        if (!soup_server_listen(m_server.get(), address.get(), SOUP_SERVER_LISTEN_HTTPS, &error.outPtr()))
            throw std::runtime_error(error->message);
        GSList* uris = soup_server_get_uris(m_server.get());
        m_origin = WebOrigin { "https", "127.0.0.1", g_uri_get_port(static_cast<GUri*>(uris->data)) };
        g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
    }

    const WebOrigin& origin() const { return m_origin; }

private:
    GRef<SoupServer> m_server;
    WebOrigin m_origin;
};

struct FailedRegistrationCase {
    const char* name;
    Answer answer;
    // What the log line names: the status, the content type or the error.
    const char* names;
    bool untrustedCertificate = false;
};

// Cases print as their name in test listings.
void PrintTo(const FailedRegistrationCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedRegistration : public ::testing::TestWithParam<FailedRegistrationCase> { };

// The screen with the real HTTP session: whatever makes the registration
// fail, the overlay goes, the web view stays empty, nothing is stored, and
// one log line says what failed without repeating the answer.
TEST_P(FailedRegistration, LeavesTheViewEmptyAndLogsOneLine)
{
    const FailedRegistrationCase& c = GetParam();
    DevBackend backend;
    const std::string registrationPath = std::string(devbackend::kApiPath) + "MyInfo/registerUserByIos";
    backend.addHandler(registrationPath, [&](const ReceivedRequest&) { return c.answer; });
    std::optional<UntrustedTLSServer> tlsServer;
    if (c.untrustedCertificate)
        tlsServer.emplace();

    ConsoleCapture console;
    TestPlatform platform;
    SoupHttpClient client;
    platform.httpClientInUse = &client;
    platform.origin = tlsServer ? tlsServer->origin() : WebOrigin { "http", "127.0.0.1", backend.port() };
    platform.preferences.values["user"] = "earlier";
    ViewController screen(platform.environment());
    screen.viewDidLoad();
    const std::size_t linesBefore = console.lines.size();

    ASSERT_TRUE(runMainLoopUntil([&] { return platform.overlay.calls.back() == "dismiss"; }));
    EXPECT_EQ(platform.overlay.calls, (std::vector<std::string> { "show:正在加载。。。", "dismiss" }));
    EXPECT_TRUE(platform.webView().loadedURLs.empty());
    EXPECT_EQ(platform.preferences.values.at("user"), Json("earlier"));
    ASSERT_EQ(console.lines.size(), linesBefore + 1);
    const std::string& line = console.lines.back();
    EXPECT_TRUE(line.starts_with("registration failed: ")) << line;
    EXPECT_NE(line.find(c.names), std::string::npos) << line;
    EXPECT_EQ(line.find("secret"), std::string::npos) << line;
}

const std::string kRegistered = R"({"status":1,"result":"secret"})";

INSTANTIATE_TEST_SUITE_P(Table, FailedRegistration,
    ::testing::Values(FailedRegistrationCase { "NotJson", { 200, "text/html", "<p>secret</p>" }, "format" },
        FailedRegistrationCase { "WrongContentType", { 200, "text/javascript", kRegistered }, "text/javascript" },
        FailedRegistrationCase { "NotFound", { 404, "text/html", "<p>secret</p>" }, "404" },
        FailedRegistrationCase { "ServerError", { 500, "application/json", kRegistered }, "500" },
        FailedRegistrationCase { "RedirectLoop",
            { 302, "text/html", "secret", {}, {},
                { { "Location", std::string(devbackend::kApiPath) + "MyInfo/registerUserByIos" } } },
            "redirect" },
        FailedRegistrationCase {
            "CutConnection", { 200, "application/json", kRegistered, {}, Answer::Disconnect::MidBody }, "Connection" },
        FailedRegistrationCase { "EndlessBody",
            { 200, "application/json", "secret" + std::string(64 * 1024, ' '), {}, {}, {}, true }, "larger than" },
        FailedRegistrationCase { "UntrustedCertificate", {}, "certificate", true }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace webshell
