// The libsoup session against a backend that misbehaves: gone altogether,
// answering with more than any answer should hold, nested past what can be
// walked, or answering many requests at once in its own order. Whatever the
// backend does, each request ends in exactly one of its two handlers, and
// the process lives on.

#include "platform/linux/soup_http_session.h"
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
using testing::runMainLoopUntil;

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

} // namespace
} // namespace webshell
