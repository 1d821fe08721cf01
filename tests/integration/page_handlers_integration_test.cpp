// The page handlers and the application's lifecycle on the desktop: the real
// binary under Xvfb, a page from the development backend that calls the
// handlers through the bridge, and a made-up URL scheme served by a stand-in
// application.

#include "platform/json/json.h"
#include "platform/linux/glib_ref.h"
#include "tests/support/file_contents.h"
#include "tests/support/main_loop_helpers.h"
#include "tests/support/shell_on_backend_test.h"
#include "tests/support/shell_process.h"
#include "tests/support/test_pages.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace webshell {
namespace {

using testing::ChildProcess;
using testing::fileLines;
using testing::runMainLoopUntil;

constexpr char kHandledScheme[] = "webshelltest";

class ShellOnTheDesktop : public testing::ShellOnBackendTest {
protected:
    // Each step is a handler name paired with its argument, and the page calls them in order.
    void serveSteps(const Json& steps) { testing::serveHomePage(backend, testing::stepsPage(steps)); }

    // The answer the page received at that step, as JSON.
    OptionalJson answerAt(int step) { return testing::waitForReportedAnswer(backend, step, std::chrono::seconds(30)); }

    // A stand-in application for the made-up scheme, and for any other MIME
    // types given, declared in the sandbox's data folder as their default
    // application; it writes each URL it is given to a file.
    std::string installSchemeHandler(const std::vector<std::string>& otherMIMETypes = {})
    {
        // The scheme's own MIME type comes first; the caller's extra types follow it.
        std::vector<std::string> mimeTypes { std::string("x-scheme-handler/") + kHandledScheme };
        mimeTypes.insert(mimeTypes.end(), otherMIMETypes.begin(), otherMIMETypes.end());
        const std::filesystem::path applications = sandbox.root() + "/data/applications";
        std::filesystem::create_directories(applications);
        const std::string record = sandbox.root() + "/opened.txt";
        const std::string script = sandbox.root() + "/scheme-handler.sh";
        // The script appends its first argument as one line to the record file. Each URL the
        // desktop hands over therefore becomes one line.
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record << "'\n";
        // owner_all makes the script executable; without that, the desktop could not run it.
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream entry(applications / "webshelltest-handler.desktop");
        // %u passes a single URL to the script as its argument.
        entry << "[Desktop Entry]\nType=Application\nName=Scheme handler\nExec=" << script << " %u\nMimeType=";
        for (const auto& type : mimeTypes)
            entry << type << ";";
        entry << "\nNoDisplay=true\n";
        // Closed before update-desktop-database reads the entry, so that its contents are on disk.
        entry.close();
        std::filesystem::create_directories(sandbox.root() + "/config");
        std::ofstream defaults(sandbox.root() + "/config/mimeapps.list");
        defaults << "[Default Applications]\n";
        for (const auto& type : mimeTypes)
            defaults << type << "=webshelltest-handler.desktop\n";
        const std::string updateCache = "update-desktop-database '" + applications.string() + "'";
        // A failing cache update is reported, but the test goes on.
        EXPECT_EQ(std::system(updateCache.c_str()), 0);
        return record;
    }
};

TEST_F(ShellOnTheDesktop, InstalledTestAndOpeningGoThroughTheDesktopsSchemeHandlers)
{
    const std::string record = installSchemeHandler();
    const std::string opened = std::string(kHandledScheme) + "://opened?from=page";
    // Steps 0 to 4 ask isInstalled about the handled scheme, a scheme with no handler, https, a
    // request with no urlScheme and an array instead of an object. Steps 5 and 6 call openUrl.
    serveSteps(Json::array({
        { "isInstalled", Json { { "urlScheme", kHandledScheme }, { "bundleName", "x" } }.dump() },
        { "isInstalled", Json { { "urlScheme", "webshellabsent" }, { "bundleName", "x" } }.dump() },
        { "isInstalled", Json { { "urlScheme", "https" }, { "bundleName", "example.com" } }.dump() },
        { "isInstalled", Json { { "bundleName", "x" } }.dump() },
        { "isInstalled", "[]" },
        { "openUrl", std::string(kHandledScheme) + "://has space" },
        { "openUrl", opened },
    }));
    auto shell = sandbox.launch();

    EXPECT_EQ(answerAt(0), Json("1"));
    EXPECT_EQ(answerAt(1), Json("0"));
    EXPECT_EQ(answerAt(2), Json("1"));
    EXPECT_EQ(answerAt(3), Json("0"));
    EXPECT_EQ(answerAt(4), Json("0"));
    // openUrl answers with the URL it was given even when it refuses to hand it on.
    EXPECT_EQ(answerAt(5), Json(std::string(kHandledScheme) + "://has space"));
    EXPECT_EQ(answerAt(6), Json(opened));

    // The text with a space was never handed on, so the stand-in sees only
    // the one URL.
    ASSERT_TRUE(runMainLoopUntil([&] { return !fileLines(record).empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(fileLines(record), std::vector<std::string> { opened });
}

TEST_F(ShellOnTheDesktop, OpeningRefusesLocalContentEvenWhereTheDesktopHasAHandler)
{
    // The stand-in is also the desktop's handler for files of every kind
    // that the refused URLs name.
    const std::string record = installSchemeHandler(
        { "x-scheme-handler/file", "text/plain", "application/x-shellscript", "inode/directory" });
    // A real file that one of the refused URLs names.
    const std::string script = sandbox.root() + "/run.sh";
    std::ofstream(script) << "#!/bin/sh\n";
    // The last step opens a handled URL. Its answer shows that every refused step before it has
    // run.
    const std::string opened = std::string(kHandledScheme) + "://after-the-refused";
    const std::vector<std::string> refused { "file:///etc/passwd", "FILE:///etc/passwd", "file://otherhost/etc/passwd",
        "file://" + script, "javascript:alert(1)", "data:text/plain,hello" };
    Json steps = Json::array();
    for (const auto& url : refused)
        steps.push_back({ "openUrl", url });
    steps.push_back({ "openUrl", opened });
    serveSteps(steps);
    auto shell = sandbox.launch();

    // The answer at index refused.size() belongs to the final step, so all six refusals are done
    // by then.
    ASSERT_EQ(answerAt(int(refused.size())), Json(opened));
    ASSERT_TRUE(runMainLoopUntil([&] { return !fileLines(record).empty(); }, std::chrono::seconds(60)));
    EXPECT_EQ(fileLines(record), std::vector<std::string> { opened });
    const auto lines = shell->lines();
    // Each refused URL logs one "openUrl: not opened" line. std::ssize gives a signed count,
    // matching the type count_if returns.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                  [](const std::string& line) { return line.starts_with("openUrl: not opened"); }),
        std::ssize(refused));
}

TEST_F(ShellOnTheDesktop, CopiedTextIsOnTheDisplaysClipboard)
{
    // Non-ASCII characters, an apostrophe and double quotes all go through the bridge and the
    // clipboard unchanged.
    const std::string text = "复制 it's \"quoted\" ✓";
    serveSteps(Json::array({ { "copyString", text } }));
    auto shell = sandbox.launch();
    ASSERT_EQ(answerAt(0), Json(text));

    // Another client of the display reads the selection that the shell owns.
    ASSERT_TRUE(gtk_init_check());
    // read lives on the stack. The main loop below runs until the callback has set done, so the
    // pointer passed to it stays valid.
    struct Read {
        bool done = false;
        std::string text;
    } read;
    gdk_clipboard_read_text_async(
        gdk_display_get_clipboard(gdk_display_get_default()), nullptr,
        [](GObject* clipboard, GAsyncResult* result, gpointer data) {
            auto* read = static_cast<Read*>(data);
            GUnique<char> text(gdk_clipboard_read_text_finish(GDK_CLIPBOARD(clipboard), result, nullptr));
            // A failed read yields null, and this becomes empty text, so the comparison fails
            // instead of crashing.
            read->text = text ? text.get() : "";
            read->done = true;
        },
        &read);
    ASSERT_TRUE(runMainLoopUntil([&] { return read.done; }));
    EXPECT_EQ(read.text, text);
}

TEST_F(ShellOnTheDesktop, ExitApplicationAnswersThenEndsTheProcessWithStatusZero)
{
    const Json data { { "reason", "done" } };
    serveSteps(Json::array({ { "exitApplication", data } }));
    auto shell = sandbox.launch();

    // The answer arrives and equals the data object, although the process then ends.
    EXPECT_EQ(answerAt(0), data);
    ASSERT_TRUE(shell->waitForExit());
    // stop returns the process's exit status, and it must be zero.
    EXPECT_EQ(shell->stop(), 0);
}

TEST_F(ShellOnTheDesktop, ASecondLaunchHandsItsURLToTheRunningShell)
{
    serveSteps(Json::array());
    auto shell = sandbox.launch();
    // The first shell must have printed this line before the second launch starts.
    ASSERT_TRUE(shell->waitForLineContaining("UUID="));

    // The second process gets only a URL argument. It shares the sandbox's environment, so it runs
    // against the same shell instance.
    std::vector<std::string> argv { WEBSHELL_BINARY, "wx0123456789abcdef://platformId=wechat" };
    ChildProcess second(argv, sandbox.environment());
    ASSERT_TRUE(second.waitForExit());
    // The second launch exits on its own, with status zero, once it has handed the URL on.
    EXPECT_EQ(second.stop(), 0);

    // No share is waiting for an answer, so the aggregator declines it.
    EXPECT_TRUE(shell->waitForLineContaining("incoming URL handled: NO"));
}

TEST_F(ShellOnTheDesktop, BecomingActiveClearsTheLauncherBadge)
{
    // The test's own session-bus connection. The shell's update is seen only if the shell uses the
    // same bus.
    GRef<GDBusConnection> bus = adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    ASSERT_TRUE(bus);
    std::vector<std::string> updates;
    // The test subscribes before the launch, so the first update cannot be missed.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus.get(), nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
            GUnique<char> text(g_variant_print(parameters, FALSE));
            static_cast<std::vector<std::string>*>(data)->push_back(text.get());
        },
        &updates, nullptr);

    serveSteps(Json::array());
    auto shell = sandbox.launch();
    // The window is presented, and so made active, at launch.
    EXPECT_TRUE(runMainLoopUntil([&] { return !updates.empty(); }, std::chrono::seconds(60)));
    g_dbus_connection_signal_unsubscribe(bus.get(), subscription);
    ASSERT_FALSE(updates.empty());
    // The first update names the shell's desktop id with count zero and the badge hidden.
    EXPECT_EQ(updates.front(),
        "('application://org.webshell.WebShell.desktop', {'count': <int64 0>, 'count-visible': <false>})");
}

} // namespace
} // namespace webshell
