#include "platform/json/json.h"
#include "platform/linux/ui/webkit_web_view.h"
#include "platform/ui/web_view_delegate.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::runMainLoopUntil;

const WebOrigin kPageOrigin { "http", "127.0.0.1", 80 };

class LoadWatcher final : public WebViewDelegate {
public:
    bool shouldStartLoad(const NavigationRequest&) override { return true; }
    void didStartLoad() override { }
    void didFinishLoad() override { finished = true; }
    void didFailLoad(const std::string&) override { }

    bool finished = false;
};

// The adapter in a window, showing a page of a given URL.
class WebKitWebViewAdapterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
        ASSERT_TRUE(gtk_init_check());
        adapter = std::make_unique<WebKitWebViewAdapter>(Rect { 0, 0, 200, 200 });
        window = GTK_WINDOW(gtk_window_new());
        gone.watch(adapter->webView());
        gone.watch(window);
        gtk_window_set_child(window, GTK_WIDGET(adapter->webView()));
        gtk_window_present(window);
        adapter->setDelegate(&watcher);
    }
    void TearDown() override
    {
        if (!adapter)
            return;
        adapter->setDelegate(nullptr);
        gtk_window_destroy(window);
    }

    ::testing::AssertionResult show(const char* pageURL)
    {
        watcher.finished = false;
        webkit_web_view_load_html(adapter->webView(), "<!DOCTYPE html><html><body></body></html>", pageURL);
        if (!runMainLoopUntil([&] { return watcher.finished; }))
            return ::testing::AssertionFailure() << "the page never loaded";
        return ::testing::AssertionSuccess();
    }

    // Declared first, so that it looks after all the rest has gone.
    testing::FinalizationWatch gone;
    std::unique_ptr<WebKitWebViewAdapter> adapter;
    GtkWindow* window = nullptr;
    LoadWatcher watcher;
};

// Statements and events that want no answer are joined into evaluations of
// their own; the page must still see every one once, in the order asked for,
// around the expressions that want an answer.
TEST_F(WebKitWebViewAdapterTest, ScriptsRunInOrderAndAThrowingOneStopsOnlyItself)
{
    ASSERT_TRUE(show("http://127.0.0.1/"));
    WebView& view = *adapter;

    std::vector<std::optional<std::string>> answers;
    const auto record = [&](WebView::ScriptValue answer) { answers.push_back(std::move(answer.text)); };
    view.runScript(
        kPageOrigin, "window.steps = ['first']; addEventListener('step', e => window.steps.push(e.detail));");
    view.runScript(kPageOrigin, "throw new Error('stops only itself'); window.steps.push('never');");
    view.dispatchPageEvent(kPageOrigin, "step", "second");
    view.runScript(kPageOrigin, "let step = 'third'; window.steps.push(step);");
    view.dispatchPageEvent(kPageOrigin, "step", "fourth");
    view.dispatchPageEvent(kPageOrigin, "step", "fifth");
    view.evaluateExpression(kPageOrigin, "window.steps.push('sixth') && window.steps.join(',')", record);
    view.runScript(kPageOrigin, "const step = 'seventh'; window.steps.push(step);");
    view.evaluateExpression(kPageOrigin, "window.steps.join(',')", record);
    ASSERT_TRUE(runMainLoopUntil([&] { return answers.size() == 2; }));

    EXPECT_EQ(answers[0], "first,second,third,fourth,fifth,sixth");
    EXPECT_EQ(answers[1], "first,second,third,fourth,fifth,sixth,seventh");
}

// An event's detail reaches the page as the very text, whatever it holds,
// and nothing the page defines in its own world can take the event's place.
TEST_F(WebKitWebViewAdapterTest, EventsCarryTheirTextAsAValue)
{
    ASSERT_TRUE(show("http://127.0.0.1/"));
    WebView& view = *adapter;
    view.runScript(kPageOrigin, R"(window.details = []; window.stolen = [];
window.WebShell = { dispatchPageEvent: function (event) { window.stolen.push(event); } };
Object.prototype.dispatchPageEvent = function (event) { window.stolen.push(event); };
addEventListener('text', e => window.details.push(e.detail));)");
    const struct {
        const char* name;
        std::string text;
        std::string received;
    } cases[] = {
        { "a message", R"({"handlerName":"h","data":{"a":[1,2]}})", R"({"handlerName":"h","data":{"a":[1,2]}})" },
        { "quotes and backslashes", R"(' " \\ \' \" \u0027)", R"(' " \\ \' \" \u0027)" },
        { "what ends a script or a line", "</script>\n\r\f\u2028\u2029 end", "</script>\n\r\f\u2028\u2029 end" },
        { "script in the text", "'); window.stolen.push('ran'); ('", "'); window.stolen.push('ran'); ('" },
        { "beyond the basic plane", "\U0001F600 \u4E2D", "\U0001F600 \u4E2D" },
        { "ill-formed UTF-8", "a\xff!", "a\uFFFD!" },
        { "empty", "", "" },
    };
    for (const auto& c : cases) {
        view.runScript(kPageOrigin, "window.details = [];");
        view.dispatchPageEvent(kPageOrigin, "text", c.text);
        std::optional<WebView::ScriptValue> value;
        view.evaluateExpression(kPageOrigin, "JSON.stringify([window.details, window.stolen])",
            [&](WebView::ScriptValue v) { value = std::move(v); });
        ASSERT_TRUE(runMainLoopUntil([&] { return value.has_value(); })) << c.name;
        ASSERT_TRUE(value->text) << c.name;
        EXPECT_EQ(Json::parse(*value->text), Json::array({ Json::array({ c.received }), Json::array() })) << c.name;
    }
}

// A script meant for one origin runs in a page of that origin only, and says
// so when it did not run; no value of the script can pass for that.
TEST_F(WebKitWebViewAdapterTest, ScriptsRunOnlyInAPageOfTheirOrigin)
{
    ASSERT_TRUE(show("http://127.0.0.1/"));
    WebView& view = *adapter;
    const struct {
        const char* name;
        WebOrigin origin;
        const char* expression;
        bool ran;
        std::optional<std::string> text;
    } cases[] = {
        { "the page's origin", kPageOrigin, "window.marks.join(',')", true, "ran,ran" },
        { "the page's origin, a value of false", kPageOrigin, "false", true, "false" },
        { "the page's origin, no value", kPageOrigin, "undefined", true, std::nullopt },
        { "another port", WebOrigin { "http", "127.0.0.1", 8080 }, "window.marks.join(',')", false, std::nullopt },
        { "another scheme", WebOrigin { "https", "127.0.0.1", 80 }, "window.marks.join(',')", false, std::nullopt },
        { "another host", WebOrigin { "http", "localhost", 80 }, "window.marks.join(',')", false, std::nullopt },
    };
    view.runScript(kPageOrigin, "addEventListener('mark', e => window.marks.push(e.detail));");
    for (const auto& c : cases) {
        view.runScript(kPageOrigin, "window.marks = [];");
        bool statementsRan = true;
        bool eventRan = true;
        view.runScript(c.origin, "window.marks.push('ran');", [&] { statementsRan = false; });
        view.dispatchPageEvent(c.origin, "mark", "ran", [&] { eventRan = false; });
        std::optional<WebView::ScriptValue> value;
        view.evaluateExpression(c.origin, c.expression, [&](WebView::ScriptValue v) { value = std::move(v); });
        ASSERT_TRUE(runMainLoopUntil([&] { return value.has_value(); })) << c.name;

        EXPECT_EQ(statementsRan, c.ran) << c.name;
        EXPECT_EQ(eventRan, c.ran) << c.name;
        EXPECT_EQ(value->ranInOrigin, c.ran) << c.name;
        EXPECT_EQ(value->text, c.text) << c.name;
    }
}

// Before its first page, a view has only an empty document, where no
// dispatcher of events is: an event finds no page it was meant for.
TEST_F(WebKitWebViewAdapterTest, EventBeforeTheFirstPageDoesNotRun)
{
    adapter->startWebProcess();
    bool didNotRun = false;
    adapter->dispatchPageEvent(kPageOrigin, "text", "early", [&] { didNotRun = true; });
    EXPECT_TRUE(runMainLoopUntil([&] { return didNotRun; }));
}

// The page's origin is WebKit's own reading of the page's URL.
TEST_F(WebKitWebViewAdapterTest, PageOriginIsTheWebViewsOwn)
{
    const struct {
        const char* pageURL;
        std::optional<WebOrigin> origin;
    } cases[] = {
        { "http://127.0.0.1:8080/pellimora/index.php", WebOrigin { "http", "127.0.0.1", 8080 } },
        { "HTTP://Backend.TEST:80/x", WebOrigin { "http", "backend.test", 80 } },
        { "https://backend.test/", WebOrigin { "https", "backend.test", 443 } },
        { "http://[0:0:0:0:0:0:0:1]:8080/", WebOrigin { "http", "[::1]", 8080 } },
        { "http://bücher.example/", WebOrigin { "http", "xn--bcher-kva.example", 80 } },
        { "http://backend.test:8080@evil.test/", WebOrigin { "http", "evil.test", 80 } },
        { "file:///tmp/page.html", std::nullopt },
    };
    EXPECT_EQ(adapter->pageOrigin(), std::nullopt);
    for (const auto& c : cases) {
        ASSERT_TRUE(show(c.pageURL)) << c.pageURL;
        EXPECT_EQ(adapter->pageOrigin(), c.origin) << c.pageURL;
    }
}

} // namespace
} // namespace webshell
