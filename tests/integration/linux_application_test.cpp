/*
 * Checks three things in LinuxApplication against a real GApplication made for each test: which
 * texts it treats as URLs, which URLs it can open, and how a badge number reaches the session bus
 * as a launcher-entry signal. The GApplication is non-unique, so a test needs no single running
 * instance. The badge test registers it first, because only a registered application has a bus
 * connection.
 */
#include "platform/linux/app/linux_application.h"
#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using testing::runMainLoopUntil;

class LinuxApplicationTest : public ::testing::Test {
protected:
    // Declared before application, so it exists when application is built; members initialise in
    // declaration order.
    GRef<GApplication> gApplication
        = adoptGRef(g_application_new("org.webshell.ApplicationTest", G_APPLICATION_NON_UNIQUE));
    // application gets only the raw pointer, and gApplication holds the reference for the
    // fixture's life.
    LinuxApplication application { gApplication.get() };
};

TEST_F(LinuxApplicationTest, FormsURLOnlyForAbsoluteURIsOfAllowedCharacters)
{
    // The last case gives an explicit length of 24, so the string keeps its embedded NUL and the
    // text after it; a plain literal would end at the NUL.
    struct {
        std::string text;
        bool forms;
    } cases[] = {
        { "http://example.com/path?q=1#top", true },
        { "weixin://x", true },
        { "weixin://(null)", true },
        { "mailto:someone@example.com", true },
        { "http://example.com/%E4%BE%8B", true },
        { "http://example.com/a b", false },
        { "http://例子.com/", false },
        { "http://example.com/%zz", false },
        { "(null)://x", false },
        { "relative/path", false },
        { "", false },
        { std::string("http://example.com/\0evil", 24), false },
    };
    // Streaming c.text into the failure message names the case that failed.
    for (const auto& c : cases)
        EXPECT_EQ(application.formsURL(c.text), c.forms) << c.text;
}

TEST_F(LinuxApplicationTest, SystemSchemesOpenWithoutAnApplicationOthersNeedOne)
{
    EXPECT_TRUE(application.canOpenURL("https://example.com/"));
    // The scheme is matched without regard to case.
    EXPECT_TRUE(application.canOpenURL("MAILTO:someone@example.com"));
    EXPECT_FALSE(application.canOpenURL("webshellnothing://x"));
    // A known scheme does not help a text that does not form a URL.
    EXPECT_FALSE(application.canOpenURL("https://example.com/a b"));
}

TEST_F(LinuxApplicationTest, BadgeGoesOutAsALauncherEntryUpdate)
{
    GUniqueOutPtr<GError> error;
    // error->message is read only when registration fails and has set the error.
    ASSERT_TRUE(g_application_register(gApplication.get(), nullptr, &error.outPtr())) << error->message;
    GDBusConnection* bus = g_application_get_dbus_connection(gApplication.get());
    ASSERT_TRUE(bus);

    std::vector<std::string> updates;
    // The subscription takes any sender and any object path. The callback prints each signal's
    // parameters as GVariant text into updates.
    const guint subscription = g_dbus_connection_signal_subscribe(
        bus, nullptr, "com.canonical.Unity.LauncherEntry", "Update", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
            GUnique<char> text(g_variant_print(parameters, FALSE));
            static_cast<std::vector<std::string>*>(data)->push_back(text.get());
        },
        &updates, nullptr);

    // Zero still sends an update, with count-visible false.
    application.setApplicationIconBadgeNumber(0);
    // The signal arrives asynchronously, so the main loop runs until the callback has recorded it.
    EXPECT_TRUE(runMainLoopUntil([&] { return !updates.empty(); }));
    // The subscription holds a pointer to updates, so it is dropped before updates is compared and
    // later destroyed.
    g_dbus_connection_signal_unsubscribe(bus, subscription);
    EXPECT_EQ(updates,
        std::vector<std::string> {
            "('application://org.webshell.ApplicationTest.desktop', {'count': <int64 0>, 'count-visible': <false>})" });
}

} // namespace
} // namespace webshell
