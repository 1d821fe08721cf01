#include "platform/linux/webkit_web_view.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <vector>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::runMainLoopUntil;

class LoadWatcher final : public WebViewDelegate {
public:
    bool shouldStartLoad(const NavigationRequest&) override { return true; }
    void didStartLoad() override { }
    void didFinishLoad() override { finished = true; }
    void didFailLoad(const std::string&) override { }

    bool finished = false;
};

// Scripts that want no answer are joined into one evaluation; the page must
// still see every script run once, in the order asked for, around those
// that want an answer.
TEST(WebKitWebViewAdapter, ScriptsRunInOrderAndAThrowingOneStopsOnlyItself)
{
    ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
    ASSERT_TRUE(gtk_init_check());
    testing::FinalizationWatch gone;
    WebKitWebViewAdapter adapter(Rect { 0, 0, 200, 200 });
    WebView& view = adapter;
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gone.watch(adapter.webView());
    gone.watch(window);
    gtk_window_set_child(window, GTK_WIDGET(adapter.webView()));
    gtk_window_present(window);
    LoadWatcher watcher;
    view.setDelegate(&watcher);
    webkit_web_view_load_html(adapter.webView(), "<!DOCTYPE html><html><body></body></html>", "http://127.0.0.1/");
    ASSERT_TRUE(runMainLoopUntil([&] { return watcher.finished; }));

    std::vector<std::optional<std::string>> answers;
    const auto record = [&](std::optional<std::string> answer) { answers.push_back(std::move(answer)); };
    view.evaluateScript("window.steps = ['first'];");
    view.evaluateScript("throw new Error('stops only itself'); window.steps.push('never');");
    view.evaluateScript("let step = 'second'; window.steps.push(step);");
    view.evaluateScript("window.steps.push('third'); window.steps.join(',')", record);
    view.evaluateScript("const step = 'fourth'; window.steps.push(step);");
    view.evaluateScript("window.steps.join(',')", record);
    ASSERT_TRUE(runMainLoopUntil([&] { return answers.size() == 2; }));

    EXPECT_EQ(answers[0], "first,second,third");
    EXPECT_EQ(answers[1], "first,second,third,fourth");
    view.setDelegate(nullptr);
    gtk_window_destroy(window);
}

} // namespace
} // namespace webshell
