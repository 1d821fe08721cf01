/*
 * Drives the libsoup-backed HTTP session against a local development backend. Each test registers
 * answers on the backend and sends GET or POST requests through the session, giving each request
 * an Outcome whose success and failure callbacks count their calls. It then runs the main loop
 * until a callback arrives. A parameterised table checks which replies decode to JSON and which
 * fail. Other tests check sent headers and bodies, a large answer, memory growth while posting a
 * large body, the timeout, an unusable URL, and that no handler runs after the session is
 * destroyed, even when a handler destroys it.
 */
#include "bench/process_memory.h"
#include "platform/linux/soup_http_session.h"
#include "tests/support/main_loop_helpers.h"
#include "tools/dev-backend/dev_backend.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::DevBackend;
using devbackend::ReceivedRequest;
using testing::runMainLoopUntil;

// In the table, text/html with a charset parameter still matches, while a non-empty
// text/javascript body fails.
const std::set<std::string> kAccepted { "application/json", "text/json", "text/plain", "text/html" };
// The Accept-Language and User-Agent values that the backend must see on each request.
const HttpDefaultHeaders kHeaders { "de-DE;q=1, de;q=0.9",
    "webshell/1.0.0 (Test Machine; Debian GNU/Linux 12; Scale/1.00)" };

// What the handlers of one request were called with.
struct Outcome {
    // Counts rather than flags, so a handler running twice, or both handlers running, shows up.
    int successCalls = 0;
    int failureCalls = 0;
    OptionalJson answer;
    std::string error;

    int calls() const { return successCalls + failureCalls; }
    HttpSession::Success success()
    {
        // Captures this, so each Outcome here stays on the stack until its request's wait is over.
        return [this](const OptionalJson& value) {
            ++successCalls;
            answer = value;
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

class SoupHttpSessionTest : public ::testing::Test {
protected:
    // Held through unique_ptr so tests can destroy the session while a request is in flight.
    SoupHttpSessionTest()
        : session(std::make_unique<SoupHttpSession>(kHeaders))
    {
        session->setAcceptableContentTypes(kAccepted);
    }

    std::string url(const std::string& path) const { return backend.origin() + path; }

    // Waits for the request's handler, then sends one more request through
    // the same session and waits for it too: any second call of the first
    // request's handlers would have come by then.
    void finish(Outcome& outcome)
    {
        // An ASSERT failure in this void helper only returns from finish; the test goes on and
        // checks the outcome itself.
        ASSERT_TRUE(runMainLoopUntil([&] { return outcome.calls() > 0; }));
        backend.addHandler("/flush", [](const ReceivedRequest&) { return Answer { 200, "application/json", "{}" }; });
        Outcome flush;
        session->GET(url("/flush"), flush.success(), flush.failure());
        ASSERT_TRUE(runMainLoopUntil([&] { return flush.calls() > 0; }));
    }

    DevBackend backend;
    std::unique_ptr<SoupHttpSession> session;
};

// One table row: the backend's reply, whether the success handler must run, and the value it must
// receive. Value is compared only on success rows, where std::nullopt stands for an empty body.
struct AnswerCase {
    const char* name;
    Answer answer;
    bool success;
    OptionalJson value;
};

// Cases print as their name in test listings.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << c.name;
}

// Uses the fixture, so each row gets its own backend and session.
class SoupHttpSessionAnswers : public SoupHttpSessionTest, public ::testing::WithParamInterface<AnswerCase> { };

TEST_P(SoupHttpSessionAnswers, CallsExactlyOneHandlerWithTheDecodedValue)
{
    const AnswerCase& c = GetParam();
    // Captures the row by reference; GetParam's row outlives the request.
    backend.addHandler("/answer", [&](const ReceivedRequest&) { return c.answer; });

    Outcome outcome;
    session->GET(url("/answer"), outcome.success(), outcome.failure());
    finish(outcome);

    EXPECT_EQ(outcome.calls(), 1);
    // Prints the failure description, so a failing row shows why it failed.
    EXPECT_EQ(outcome.successCalls, c.success ? 1 : 0) << outcome.error;
    if (c.success) {
        EXPECT_EQ(outcome.answer, c.value);
    }
}

// The numbers 0 to 199999, each followed by a comma, with the last comma turned into "]". That is
// 1,088,890 digits, 199,999 commas and two brackets, or 1,288,891 characters.
const std::string kLargeArray = [] {
    std::string text = "[";
    for (int i = 0; i < 200000; ++i)
        text += std::to_string(i) + ",";
    text.back() = ']';
    return text;
}();

// The rows cover accepted types with and without a charset, error statuses, an unaccepted type,
// and empty bodies of any type or none (success with no value). They also cover non-JSON text, a
// bare number, a gzip body, and a connection closed before or during the answer. The last argument
// names each instance after its row, for example
// Table/SoupHttpSessionAnswers.CallsExactlyOneHandlerWithTheDecodedValue/ServerError.
INSTANTIATE_TEST_SUITE_P(Table, SoupHttpSessionAnswers,
    ::testing::Values(AnswerCase { "Registered", { 200, "application/json", R"({"status":1,"result":"123"})" }, true,
                          Json { { "status", 1 }, { "result", "123" } } },
        AnswerCase { "HtmlWithCharset", { 200, "text/html; charset=utf-8", "[null]" }, true, Json::array({ nullptr }) },
        AnswerCase { "ServerError", { 500, "application/json", R"({"status":1})" }, false, {} },
        AnswerCase { "NotFound", { 404, "text/plain", "" }, false, {} },
        AnswerCase { "TextJavascript", { 200, "text/javascript", R"({"status":1})" }, false, {} },
        AnswerCase { "EmptyBodyAnyType", { 200, "text/javascript", "" }, true, std::nullopt },
        AnswerCase { "EmptyBodyNoType", { 200, "", "" }, true, std::nullopt },
        AnswerCase { "NotJson", { 200, "text/html", "<html></html>" }, false, {} },
        AnswerCase { "BareNumber", { 200, "application/json", "1" }, false, {} },
        AnswerCase { "GzipEncoded",
            { 200, "application/json", devbackend::gzipped(R"({"status":1})"), {}, {},
                { { "Content-Encoding", "gzip" } } },
            true, Json { { "status", 1 } } },
        AnswerCase { "ClosedWithoutAnswer",
            { 200, "application/json", R"({"status":1})", {}, Answer::Disconnect::BeforeAnswer }, false, {} },
        AnswerCase { "ClosedMidBody",
            { 200, "application/json", R"({"status":1,"result":"123"})", {}, Answer::Disconnect::MidBody }, false,
            {} }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SoupHttpSessionTest, LargeAnswerIsDecoded)
{
    backend.addHandler("/large", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", kLargeArray };
    });
    Outcome outcome;
    session->GET(url("/large"), outcome.success(), outcome.failure());
    finish(outcome);
    ASSERT_EQ(outcome.successCalls, 1) << outcome.error;
    ASSERT_TRUE(outcome.answer && outcome.answer->is_array());
    // A size of 200000 and a last element of 199999 show that the whole body was decoded, not a
    // prefix.
    EXPECT_EQ(outcome.answer->size(), 200000u);
    EXPECT_EQ(outcome.answer->back(), 199999);
}

TEST_F(SoupHttpSessionTest, RequestsCarryTheDefaultHeadersAndTheWholeBody)
{
    backend.addHandler("/echo", [](const ReceivedRequest&) { return Answer { 200, "application/json", "{}" }; });
    Outcome get;
    // The query must arrive unchanged, parentheses included.
    session->GET(url("/echo?uuid=A-B&idfa=(null)"), get.success(), get.failure());
    finish(get);
    Outcome post;
    const std::string body(300000, 'x');
    session->POST(url("/echo"), HttpBody { "multipart/form-data; boundary=b", body }, post.success(), post.failure());
    finish(post);

    const auto requests = backend.receivedRequests();
    // The GET, its /flush and then the POST, so the POST sits at index 2.
    ASSERT_GE(requests.size(), 3u);
    const ReceivedRequest& sentGet = requests[0];
    EXPECT_EQ(sentGet.method, "GET");
    EXPECT_EQ(sentGet.query, "uuid=A-B&idfa=(null)");
    EXPECT_EQ(sentGet.header("Accept-Language"), kHeaders.acceptLanguage);
    EXPECT_EQ(sentGet.header("User-Agent"), kHeaders.userAgent);
    EXPECT_TRUE(sentGet.body.empty());

    const ReceivedRequest& sentPost = requests[2];
    EXPECT_EQ(sentPost.method, "POST");
    EXPECT_EQ(sentPost.body, body);
    EXPECT_EQ(sentPost.header("Content-Type"), "multipart/form-data; boundary=b");
    EXPECT_EQ(sentPost.header("Content-Length"), std::to_string(body.size()));
    // A Content-Length and no Transfer-Encoding mean the body was sent with a known length, not
    // chunked.
    EXPECT_FALSE(sentPost.header("Transfer-Encoding"));
    EXPECT_EQ(sentPost.header("User-Agent"), kHeaders.userAgent);
}

TEST_F(SoupHttpSessionTest, BodyIsHandedOverNotCopied)
{
    // An upload body is the largest buffer the shell makes; the session takes
    // it over instead of holding a second copy while it is sent.
    backend.addHandler("/upload", [](const ReceivedRequest&) { return Answer { 200, "application/json", "{}" }; });
    // 64 << 20 is 67,108,864 bytes, and the limit below is 65,536 / 4 = 16,384 KiB, so a full
    // second copy of the body would exceed it.
    constexpr std::size_t kBodyBytes = 64 << 20;
    HttpBody body { "multipart/form-data; boundary=b", std::string(kBodyBytes, 'x') };
    Outcome outcome;
    // Measures peak growth across the POST call only, before the request has been answered.
    bench::PeakMemoryGrowth growth;
    session->POST(url("/upload"), std::move(body), outcome.success(), outcome.failure());
    EXPECT_LT(growth.kibSoFar(), static_cast<long>(kBodyBytes / 1024 / 4));
    finish(outcome);
    EXPECT_EQ(outcome.successCalls, 1) << outcome.error;
    EXPECT_EQ(backend.receivedRequests().front().body.size(), kBodyBytes);
}

TEST_F(SoupHttpSessionTest, RequestWithoutProgressForTheTimeOutFails)
{
    // A one-second timeout against an answer delayed by four seconds: the failure handler must run
    // once and the success handler never.
    session->setTimeoutInterval(std::chrono::seconds(1));
    backend.addHandler("/slow", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", "{}", std::chrono::milliseconds(4000) };
    });
    Outcome outcome;
    session->GET(url("/slow"), outcome.success(), outcome.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return outcome.calls() > 0; }));
    EXPECT_EQ(outcome.failureCalls, 1);
    EXPECT_EQ(outcome.successCalls, 0);
}

TEST_F(SoupHttpSessionTest, UnusableURLFailsLaterNotDuringTheCall)
{
    Outcome outcome;
    session->GET("not a url", outcome.success(), outcome.failure());
    // No handler is called from within GET itself; the failure arrives later through the main
    // loop.
    EXPECT_EQ(outcome.calls(), 0);
    finish(outcome);
    EXPECT_EQ(outcome.failureCalls, 1);
    EXPECT_EQ(outcome.successCalls, 0);
}

TEST_F(SoupHttpSessionTest, DestroyedSessionCallsNoHandler)
{
    backend.addHandler("/answered-later", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", "{}", std::chrono::milliseconds(1000) };
    });
    backend.addHandler("/answered-last", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", "{}", std::chrono::milliseconds(1500) };
    });
    Outcome inFlight;
    session->GET(url("/answered-later"), inFlight.success(), inFlight.failure());
    // Waits until the backend holds the request, so the session is destroyed while the request is
    // in flight, not before it is sent.
    ASSERT_TRUE(runMainLoopUntil([&] { return !backend.receivedRequests().empty(); }));
    session.reset();

    // A request that the backend answers after the first one: once it is in,
    // the first request's handlers would have run.
    SoupHttpSession other(kHeaders);
    // A new session, since the fixture's is gone; its answer is due 500 ms after the destroyed
    // session's request.
    Outcome last;
    other.GET(url("/answered-last"), last.success(), last.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return last.calls() > 0; }));
    EXPECT_EQ(inFlight.calls(), 0);
}

TEST_F(SoupHttpSessionTest, HandlerMayDestroyTheSession)
{
    backend.addHandler("/fast", [](const ReceivedRequest&) { return Answer { 200, "application/json", "{}" }; });
    backend.addHandler("/slow", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", "{}", std::chrono::milliseconds(300) };
    });
    Outcome slow;
    session->GET(url("/slow"), slow.success(), slow.failure());
    bool destroyed = false;
    // Its success handler destroys the session while /slow is still pending; /slow's handlers must
    // then never run.
    session->GET(
        url("/fast"),
        [&](const OptionalJson&) {
            session.reset();
            destroyed = true;
        },
        [](const HttpError&) {});
    ASSERT_TRUE(runMainLoopUntil([&] { return destroyed; }));

    SoupHttpSession other(kHeaders);
    Outcome last;
    // Answers after 600 ms against /slow's 300 ms, and it is sent later, so by the time it
    // arrives, /slow's handlers would have run.
    backend.addHandler("/last", [](const ReceivedRequest&) {
        return Answer { 200, "application/json", "{}", std::chrono::milliseconds(600) };
    });
    other.GET(url("/last"), last.success(), last.failure());
    ASSERT_TRUE(runMainLoopUntil([&] { return last.calls() > 0; }));
    EXPECT_EQ(slow.calls(), 0);
}

} // namespace
} // namespace webshell
