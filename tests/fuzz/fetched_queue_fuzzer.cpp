// Hands the page bridge arbitrary fetched queues and checks what comes out of
// them against a reading of the protocol written here: the handlers called,
// in order and with their data; one response to the page for each request
// that carries a callback id; every waiting native callback called at most
// once, with the page's answer. An input is one or more fetched texts
// separated by NUL bytes (which JSON never holds); their fetches complete in
// reverse order, and must still be processed in the order they were issued.

#include "platform/console.h"
#include "platform/json_reader.h"
#include "shell/bridge/page_bridge.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/page_messages.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace webshell;
using fuzz::require;

namespace {

constexpr char kOrigin[] = "http://backend.test";
constexpr char kPage[] = "http://backend.test/pellimora/index.php/Api/Home/index/user_id/1.html";
constexpr char kFetchStatement[] = "ShellBridge._fetchQueue();";

struct HandlerCall {
    std::string name;
    OptionalJson data;
    bool operator==(const HandlerCall&) const = default;
};

struct Response {
    Json responseId;
    Json responseData;
    bool operator==(const Response&) const = default;
};

// What the protocol says the shell does with the fetched texts, given the
// native callbacks waiting under ids 1 to waiting.
struct Expectation {
    std::vector<HandlerCall> calls;
    std::vector<Response> responses;
    std::map<std::string, OptionalJson> answers;
};

// The handlers the fuzzed bridge offers: all answer with their data, except
// "silent", which never answers, and "isInstalled", which answers "0".
const std::set<std::string> kHandlers { "openUrl", "copyString", "isInstalled", "silent", "callsPage" };

Expectation expectedOutcome(const std::vector<std::string>& texts, std::set<std::string> waiting, int& counter)
{
    Expectation expected;
    for (const std::string& text : texts) {
        // What the page sends is read as the shell reads all JSON from
        // outside, with bounded nesting.
        const std::optional<Json> queue = readJSONObjectOrArray(text);
        if (!queue || !queue->is_array())
            continue;
        for (const Json& message : *queue) {
            if (!message.is_object())
                continue;
            if (message.contains("responseId")) {
                const Json& id = message["responseId"];
                if (!id.is_string() || !waiting.erase(id.get<std::string>()))
                    continue;
                OptionalJson data;
                if (message.contains("responseData"))
                    data = message["responseData"];
                expected.answers[id.get<std::string>()] = data;
                // The first native callback asks the page again when called.
                if (id == "native_cb_1")
                    waiting.insert("native_cb_" + std::to_string(++counter));
                continue;
            }
            if (!message.contains("handlerName") || !message["handlerName"].is_string()
                || !kHandlers.count(message["handlerName"].get<std::string>()))
                continue;
            const std::string name = message["handlerName"];
            OptionalJson data;
            if (message.contains("data"))
                data = message["data"];
            expected.calls.push_back({ name, data });
            if (name == "callsPage")
                waiting.insert("native_cb_" + std::to_string(++counter));
            if (name == "silent" || !message.contains("callbackId"))
                continue;
            expected.responses.push_back(
                { message["callbackId"], name == "isInstalled" ? Json("0") : data.value_or(nullptr) });
        }
    }
    return expected;
}

std::vector<std::string> splitAtNul(std::string_view input)
{
    std::vector<std::string> texts;
    std::size_t start = 0;
    for (std::size_t end = input.find('\0'); end != std::string_view::npos; end = input.find('\0', start)) {
        texts.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    texts.emplace_back(input.substr(start));
    return texts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (setConsoleSinkForTesting([](std::string_view) {}), true);
    static_cast<void>(quiet);

    const std::vector<std::string> texts = splitAtNul({ reinterpret_cast<const char*>(data), size });
    if (texts.size() > 8)
        return 0;

    testing::FakeWebView webView;
    webView.currentPageURL = kPage;
    PageBridge bridge(webView, kOrigin);

    std::vector<HandlerCall> calls;
    std::map<std::string, std::vector<OptionalJson>> answers;
    int counter = 0;
    std::set<std::string> waiting;
    auto answerRecorder
        = [&](std::string id) { return [&answers, id](const OptionalJson& answer) { answers[id].push_back(answer); }; };
    auto callPage = [&] {
        const std::string id = "native_cb_" + std::to_string(++counter);
        bridge.callHandler("pageHandler", Json { { "n", counter } }, answerRecorder(id));
    };

    for (const std::string& name : kHandlers) {
        bridge.registerHandler(name, [&, name](const OptionalJson& data, PageBridge::ResponseCallback respond) {
            calls.push_back({ name, data });
            if (name == "callsPage")
                callPage();
            if (name == "isInstalled")
                respond(Json("0"));
            else if (name != "silent")
                respond(data);
        });
    }
    for (int i = 0; i < 3; ++i) {
        const std::string id = "native_cb_" + std::to_string(i + 1);
        waiting.insert(id);
        ++counter;
        bridge.callHandler("pageHandler", Json { { "n", counter } }, [&, id](const OptionalJson& answer) {
            answers[id].push_back(answer);
            if (id == "native_cb_1")
                callPage();
        });
    }
    bridge.callHandler("pageHandler", Json::object());

    int expectedCounter = counter;
    const Expectation expected = expectedOutcome(texts, waiting, expectedCounter);

    webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__" });
    const std::size_t scriptsBeforeFetch = webView.evaluatedScripts.size();
    for (std::size_t i = 0; i < texts.size(); ++i)
        webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__" });
    // Complete the fetches last first; deliveries need no answer.
    std::vector<testing::FakeWebView::Evaluation> fetches;
    for (auto& evaluation : webView.pendingEvaluations) {
        if (evaluation.script == kFetchStatement)
            fetches.push_back(std::move(evaluation));
    }
    webView.pendingEvaluations.clear();
    require(fetches.size() == texts.size(), "one fetch per queue signal");
    for (std::size_t i = fetches.size(); i-- > 0;)
        fetches[i].completion(texts[i]);

    require(calls == expected.calls, "the handlers run for the page's requests, in order, with their data");

    testing::FakeWebView afterFetch;
    afterFetch.evaluatedScripts.assign(
        webView.evaluatedScripts.begin() + scriptsBeforeFetch, webView.evaluatedScripts.end());
    std::vector<Response> responses;
    for (const Json& message : testing::deliveredMessages(afterFetch)) {
        if (message.contains("responseId"))
            responses.push_back({ message["responseId"], message["responseData"] });
    }
    require(responses == expected.responses, "one response for each request with a callback id");

    for (const auto& [id, received] : answers) {
        require(received.size() == 1, "a native callback runs at most once");
        auto expectedAnswer = expected.answers.find(id);
        require(expectedAnswer != expected.answers.end() && received.front() == expectedAnswer->second,
            "a native callback runs only for its own response, with the page's answer");
    }
    require(answers.size() == expected.answers.size(), "every answered callback runs");
    return 0;
}
