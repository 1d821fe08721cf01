#include "platform/linux/webkit_web_view.h"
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

// Statements that want no answer are joined into one evaluation; the page
// must still see every script run once, in the order asked for, around the
// expressions that want an answer.
TEST_F(WebKitWebViewAdapterTest, ScriptsRunInOrderAndAThrowingOneStopsOnlyItself)
{
    ASSERT_TRUE(show("http://127.0.0.1/"));
    WebView& view = *adapter;

    std::vector<std::optional<std::string>> answers;
    const auto record = [&](WebView::ScriptValue answer) { answers.push_back(std::move(answer.text)); };
    view.runScript(kPageOrigin, "window.steps = ['first'];");
    view.runScript(kPageOrigin, "throw new Error('stops only itself'); window.steps.push('never');");
    view.runScript(kPageOrigin, "let step = 'second'; window.steps.push(step);");
    view.evaluateExpression(kPageOrigin, "window.steps.push('third') && window.steps.join(',')", record);
    view.runScript(kPageOrigin, "const step = 'fourth'; window.steps.push(step);");
    view.evaluateExpression(kPageOrigin, "window.steps.join(',')", record);
    ASSERT_TRUE(runMainLoopUntil([&] { return answers.size() == 2; }));

    EXPECT_EQ(answers[0], "first,second,third");
    EXPECT_EQ(answers[1], "first,second,third,fourth");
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
        { "the page's origin", kPageOrigin, "window.marks.join(',')", true, "ran" },
        { "the page's origin, a value of false", kPageOrigin, "false", true, "false" },
        { "the page's origin, no value", kPageOrigin, "undefined", true, std::nullopt },
        { "another port", WebOrigin { "http", "127.0.0.1", 8080 }, "window.marks.join(',')", false, std::nullopt },
        { "another scheme", WebOrigin { "https", "127.0.0.1", 80 }, "window.marks.join(',')", false, std::nullopt },
        { "another host", WebOrigin { "http", "localhost", 80 }, "window.marks.join(',')", false, std::nullopt },
    };
    for (const auto& c : cases) {
        view.runScript(kPageOrigin, "window.marks = [];");
        bool statementsRan = true;
        view.runScript(c.origin, "window.marks.push('ran');", [&] { statementsRan = false; });
        std::optional<WebView::ScriptValue> value;
        view.evaluateExpression(c.origin, c.expression, [&](WebView::ScriptValue v) { value = std::move(v); });
        ASSERT_TRUE(runMainLoopUntil([&] { return value.has_value(); })) << c.name;

        EXPECT_EQ(statementsRan, c.ran) << c.name;
        EXPECT_EQ(value->ranInOrigin, c.ran) << c.name;
        EXPECT_EQ(value->text, c.text) << c.name;
    }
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
