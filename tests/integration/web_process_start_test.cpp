#include "platform/linux/glib_ref.h"
#include "platform/linux/ui/webkit_web_view.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/finalization_watch.h"
#include "tests/support/integration_environment.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace webshell {
namespace {

using testing::IntegrationEnvironment;
using testing::RecordingWebViewDelegate;
using testing::runMainLoopUntil;

// The WebKit web processes among this process's descendants; in a sandbox
// each is a grandchild or further down.
std::set<pid_t> webProcesses()
{
    std::map<pid_t, pid_t> parents;
    std::vector<pid_t> candidates;
    std::unique_ptr<GDir, decltype(&g_dir_close)> proc(g_dir_open("/proc", 0, nullptr), g_dir_close);
    if (!proc)
        return {};
    while (const char* entry = g_dir_read_name(proc.get())) {
        if (!g_ascii_isdigit(entry[0]))
            continue;
        GUnique<char> path(g_build_filename("/proc", entry, "stat", nullptr));
        GUniqueOutPtr<char> stat;
        if (!g_file_get_contents(path.get(), &stat.outPtr(), nullptr, nullptr))
            continue;
        // "pid (name) state parent ...": the name may hold anything but is
        // closed by the last parenthesis.
        const std::string text = stat.get();
        const auto open = text.find('(');
        const auto close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close + 4 > text.size())
            continue;
        const pid_t pid = static_cast<pid_t>(std::atoi(entry));
        parents[pid] = static_cast<pid_t>(std::atoi(text.c_str() + close + 4));
        // The kernel keeps 15 characters of a process's name.
        if (text.compare(open + 1, 15, "WebKitWebProces") == 0)
            candidates.push_back(pid);
    }
    std::set<pid_t> found;
    for (pid_t pid : candidates) {
        for (auto parent = parents.find(pid); parent != parents.end(); parent = parents.find(parent->second)) {
            if (parent->second == getpid()) {
                found.insert(pid);
                break;
            }
        }
    }
    return found;
}

// The alpha of the view's own drawing in the middle of its visible area.
std::optional<int> alphaInTheMiddle(WebKitWebView* view)
{
    // Shared with the callback, which may come after a time-out.
    struct Snapshot {
        GRef<GdkTexture> texture;
        bool answered = false;
    };
    auto snapshot = std::make_shared<Snapshot>();
    webkit_web_view_get_snapshot(
        view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Snapshot>> snapshot(static_cast<std::shared_ptr<Snapshot>*>(data));
            (*snapshot)->texture
                = adoptGRef(webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, nullptr));
            (*snapshot)->answered = true;
        },
        new std::shared_ptr<Snapshot>(snapshot));
    if (!runMainLoopUntil([&] { return snapshot->answered; }) || !snapshot->texture)
        return std::nullopt;
    GdkTexture* texture = snapshot->texture.get();
    const int width = gdk_texture_get_width(texture);
    const int height = gdk_texture_get_height(texture);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
    gdk_texture_download(texture, pixels.data(), static_cast<gsize>(width) * 4);
    // GDK_MEMORY_DEFAULT: four bytes a pixel, alpha last in memory.
    const std::size_t middle = (static_cast<std::size_t>(height / 2) * width + width / 2) * 4;
    return pixels[middle + 3];
}

// A web view whose web process is started ahead of its first load (as the
// screen's is, while the device registers) must not show that: its delegate,
// which the page bridge and the screen hear through, sees the first load's
// events and nothing before them, and the view stays as undrawn as a view
// without a web process, so that a registration that fails leaves it empty.
TEST(WebProcessStart, ShowsNothingUntilTheFirstLoadWhichGoesAsUsual)
{
    ASSERT_TRUE(IntegrationEnvironment::instance().requireDisplay());
    ASSERT_TRUE(gtk_init_check());
    const std::set<pid_t> earlierWebProcesses = webProcesses();
    testing::FinalizationWatch gone;
    WebKitWebViewAdapter adapter(Rect { 0, 0, 200, 200 });
    RecordingWebViewDelegate recorder;
    adapter.setDelegate(&recorder);
    GtkWindow* window = GTK_WINDOW(gtk_window_new());
    gone.watch(adapter.webView());
    gone.watch(window);
    gtk_window_set_child(window, GTK_WIDGET(adapter.webView()));
    gtk_window_present(window);

    adapter.startWebProcess();
    ASSERT_TRUE(runMainLoopUntil([&] {
        const std::set<pid_t> now = webProcesses();
        return std::any_of(now.begin(), now.end(), [&](pid_t pid) { return !earlierWebProcesses.count(pid); });
    }));
    // Whatever the start brings reaches this process before the answer to a
    // later script does. The answer is shared with the callback, which may
    // come after a time-out.
    auto answered = std::make_shared<bool>(false);
    webkit_web_view_evaluate_javascript(
        adapter.webView(), "document.readyState", -1, nullptr, nullptr, nullptr,
        [](GObject*, GAsyncResult*, gpointer data) {
            std::unique_ptr<std::shared_ptr<bool>> answered(static_cast<std::shared_ptr<bool>*>(data));
            **answered = true;
        },
        new std::shared_ptr<bool>(answered));
    ASSERT_TRUE(runMainLoopUntil([&] { return *answered; }));
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(adapter.pageOrigin());
    EXPECT_EQ(webkit_web_view_get_uri(adapter.webView()), nullptr);
    EXPECT_EQ(alphaInTheMiddle(adapter.webView()), 0);

    const std::string page = "data:text/html,<p>page</p>";
    adapter.loadURL(page);
    ASSERT_TRUE(runMainLoopUntil([&] { return recorder.events.size() >= 3; }));
    EXPECT_EQ(recorder.events, (std::vector<std::string> { "should:" + page, "start", "finish" }));
    EXPECT_STREQ(webkit_web_view_get_uri(adapter.webView()), page.c_str());
    // The page is drawn on the usual opaque background.
    EXPECT_EQ(alphaInTheMiddle(adapter.webView()), 255);
    adapter.setDelegate(nullptr);
    gtk_window_destroy(window);
}

} // namespace
} // namespace webshell
