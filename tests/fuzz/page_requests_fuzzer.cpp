// Sends arbitrary text from the page to the two handlers that read JSON out
// of their data, "isInstalled" and "UMShareWithMode", through the bridge they
// are registered on, and checks what they do with it against a reading of the
// request written here: each answers exactly once; "isInstalled" answers "1"
// only for an object whose URL the system can open, and asks about no other
// URL; the share goes to the target that `type` names, with the request's
// own title, link and text.

#include "platform/app/console.h"
#include "platform/json/json_reader.h"
#include "shell/bridge/page_bridge.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/doubles/page_handler_doubles.h"
#include "tests/support/page_messages.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using namespace webshell;
using fuzz::require;

namespace {

const WebOrigin kOrigin { "http", "backend.test", 8080 };

// The handlers on a bridge whose page has loaded it.
struct Handlers {
    testing::PageHandlerDoubles platform;
    testing::FakeWebView webView;
    PageBridge bridge { webView, kOrigin };

    Handlers()
    {
        setConsoleSinkForTesting([](std::string_view) {});
        platform.application.openableSchemes = { "weixin", "mqq" };
        platform.handlers.registerOn(bridge);
        webView.currentPageOrigin = kOrigin;
        webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__", NavigationType::Other });
    }
};

std::string memberText(const Json& object, const char* name)
{
    if (!object.contains(name))
        return "(null)";
    const Json& value = object[name];
    return value.is_string() ? value.get<std::string>() : describe(value);
}

std::string textOrNull(const std::optional<Json>& request, const char* name)
{
    if (!request || !request->is_object() || !request->contains(name) || !(*request)[name].is_string())
        return "(null)";
    return (*request)[name].get<std::string>();
}

std::string expectedTarget(const std::optional<Json>& request)
{
    const std::string type = textOrNull(request, "type");
    if (type == "UMShareToWechatSession")
        return "wxsession";
    if (type == "UMShareToWechatTimeline")
        return "wxtimeline";
    if (type == "UMShareToSina")
        return "sina";
    return "qq";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Handlers handlers;
    auto& platform = handlers.platform;
    auto& webView = handlers.webView;

    // The page sends the text as the data of both requests; what the shell
    // reads is the text after the page's JSON, with bytes that are not UTF-8
    // replaced.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const Json requests = Json::array({
        { { "handlerName", "isInstalled" }, { "data", input }, { "callbackId", "installed" } },
        { { "handlerName", "UMShareWithMode" }, { "data", input }, { "callbackId", "share" } },
    });
    const std::string fetched = requests.dump(-1, ' ', false, Json::error_handler_t::replace);
    const std::string text = Json::parse(fetched)[0]["data"].get<std::string>();

    platform.application.canOpenQueries.clear();
    platform.shareAggregator.calls.clear();
    webView.evaluatedScripts.clear();
    webView.pendingEvaluations.clear();
    webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__", NavigationType::Other });
    require(webView.completeEvaluationOf("ShellBridge._fetchQueue()", fetched), "the bridge fetches the queue");

    const std::vector<Json> answers = testing::deliveredMessages(webView);
    require(answers.size() == 2, "each request is answered exactly once");
    require(answers[0]["responseId"] == "installed" && answers[1]["responseId"] == "share",
        "the answers go to their requests, in order");

    const std::optional<Json> request = readJSONObjectOrArray(text);
    const auto& queries = platform.application.canOpenQueries;
    if (request && request->is_object()) {
        const std::string url = memberText(*request, "urlScheme") + "://" + memberText(*request, "bundleName");
        require(queries.empty() || queries == std::vector<std::string> { url }, "only the request's URL is tested");
        const bool openable
            = (url.starts_with("weixin://") || url.starts_with("mqq://")) && url.find(' ') == std::string::npos;
        require(answers[0]["responseData"] == (openable ? "1" : "0"), "the answer is the test's");
    } else {
        require(queries.empty(), "nothing is tested for a request that is no object");
        require(answers[0]["responseData"] == "0", "a request that is no object answers \"0\"");
    }

    require(answers[1]["responseData"] == text, "the share answers with the data it was given");
    const std::vector<std::string> expected {
        "title:" + textOrNull(request, "title"),
        "wxsessionURL:" + textOrNull(request, "url"),
        "wxtimelineURL:" + textOrNull(request, "url"),
        "qqURL:" + textOrNull(request, "url"),
        "post:" + expectedTarget(request) + ":" + textOrNull(request, "content") + ":image",
    };
    require(platform.shareAggregator.calls == expected, "the share carries the request's target and texts");
    return 0;
}
