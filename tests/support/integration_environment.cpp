/*
 * Runs the daemons integration tests need as children of the test process under a temporary root:
 * a private session bus for the whole run, and on request Xvfb, gnome-keyring-daemon as the Secret
 * Service, and a second bus with no clients pointed at it. SetUp points this process's environment
 * at the root and the bus, the require methods start a daemon once and keep it, and TearDown stops
 * them all before removing the root. Each start waits up to twenty seconds for the daemon to say
 * it is ready.
 */
#include "tests/support/integration_environment.h"

#include <fcntl.h>
#include <gio/gunixinputstream.h>
#include <glib-unix.h>
#include <glib/gstdio.h>
#include <libsecret/secret.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <thread>

namespace webshell::testing {

namespace {

constexpr int kStartTimeoutMilliseconds = 20000;
constexpr char kKeyringPassword[] = "webshell-test";

// Reads one line that a daemon writes on a pipe when it is ready, waiting at
// most the start time-out.
std::string readReadyLine(int fd)
{
    // The deadline covers the whole line, so the time left is worked out again before each poll;
    // time-out, a poll error, end of file or a read error all give an empty string, which callers
    // take as failure.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMilliseconds);
    while (line.find('\n') == std::string::npos) {
        const auto left
            = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        struct pollfd ready = { fd, POLLIN, 0 };
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0)
            return {};
        char buffer[256];
        const ssize_t count = read(fd, buffer, sizeof buffer);
        if (count <= 0)
            return {};
        line.append(buffer, static_cast<std::size_t>(count));
    }
    // Bytes after the first newline are dropped: reads giving "ab" and then "c\nd" return "abc".
    return line.substr(0, line.find('\n'));
}

// A daemon of the tests ends with the test process, even when that one
// crashes or leaves through exit().
GRef<GSubprocessLauncher> daemonLauncher(GSubprocessFlags flags)
{
    auto launcher = adoptGRef(g_subprocess_launcher_new(flags));
    // The setup function runs in the child before exec, so the death signal is set on the daemon
    // itself.
    g_subprocess_launcher_set_child_setup(
        launcher.get(), [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    return launcher;
}

void stop(GRef<GSubprocess>& process)
{
    if (!process)
        return;
    // Waiting reaps the daemon before a caller starts another; clearing the reference lets the
    // require methods start it again, and a null process is left alone.
    g_subprocess_send_signal(process.get(), SIGTERM);
    g_subprocess_wait(process.get(), nullptr, nullptr);
    process = {};
}

bool busNameHasOwner(GDBusConnection* bus, const char* name)
{
    GUnique<GVariant> reply(g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", name), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
    // A failed call gives no reply and counts as no owner, so the caller keeps waiting.
    gboolean owned = FALSE;
    if (reply)
        g_variant_get(reply.get(), "(b)", &owned);
    return owned;
}

} // namespace

IntegrationEnvironment& IntegrationEnvironment::instance()
{
    // Owned by GoogleTest once registered.
    static IntegrationEnvironment* environment = new IntegrationEnvironment;
    return *environment;
}

void IntegrationEnvironment::SetUp()
{
    // Each run gets its own root; the runtime directory under it is made private (0700).
    m_root = std::make_unique<TemporaryDirectory>();
    g_mkdir_with_parents((*m_root / "runtime").c_str(), 0700);
    g_setenv("XDG_RUNTIME_DIR", (*m_root / "runtime").c_str(), TRUE);
    // Rendering and input without GPU, compositor, input method or settings
    // daemon: what Xvfb can give.
    g_setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", TRUE);
    g_setenv("GDK_DEBUG", "gl-disable", TRUE);
    g_setenv("GDK_BACKEND", "x11", TRUE);
    g_setenv("GSETTINGS_BACKEND", "memory", TRUE);
    g_setenv("GTK_IM_MODULE", "none", TRUE);
    g_setenv("GTK_A11Y", "none", TRUE);
    g_setenv("NO_AT_BRIDGE", "1", TRUE);
    // With neither variable set, nothing reaches the host's display; only requireDisplay sets
    // DISPLAY, to the Xvfb it starts.
    g_unsetenv("WAYLAND_DISPLAY");
    g_unsetenv("DISPLAY");
    ASSERT_TRUE(startSessionBus(*m_root / "bus", m_bus, m_busAddress));
    // Set after the bus answered, so clients in this process and the daemons started later all use
    // the private bus.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress.c_str(), TRUE);
}

void IntegrationEnvironment::TearDown()
{
    // The keyring is a client of the bus, so it stops first and the bus last; the root goes only
    // after every daemon that keeps files in it has ended.
    stop(m_keyring);
    stop(m_display);
    stop(m_bareBus);
    stop(m_bus);
    m_root.reset();
}

::testing::AssertionResult IntegrationEnvironment::startSessionBus(
    const std::string& folder, GRef<GSubprocess>& bus, std::string& address)
{
    // A session bus that starts no service on demand: the tests decide what
    // runs on it, so a client never meets a service that the machine's own
    // session files would start (a locked keyring, a prompter, an a11y bus).
    g_mkdir_with_parents(folder.c_str(), 0700);
    const std::string configPath = folder + "/session-bus.conf";
    const std::string config = "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                               "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:dir="
        + folder
        + "</listen>\n"
          "  <auth>EXTERNAL</auth>\n"
          "  <policy context=\"default\">\n"
          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
          "    <allow eavesdrop=\"true\"/>\n"
          "    <allow own=\"*\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
    GUniqueOutPtr<GError> error;
    if (!g_file_set_contents(configPath.c_str(), config.c_str(), -1, &error.outPtr()))
        return ::testing::AssertionFailure() << "cannot write the bus configuration: " << error->message;
    auto launcher = daemonLauncher(G_SUBPROCESS_FLAGS_STDOUT_PIPE);
    // --nofork keeps the daemon as this child so stop can end it, and --print-address=1 writes its
    // address on the stdout pipe, read here as the ready line.
    bus = adoptGRef(g_subprocess_launcher_spawn(launcher.get(), &error.outPtr(), "dbus-daemon",
        ("--config-file=" + configPath).c_str(), "--nofork", "--nopidfile", "--print-address=1", nullptr));
    if (!bus)
        return ::testing::AssertionFailure() << "cannot start dbus-daemon: " << error->message;
    GInputStream* output = g_subprocess_get_stdout_pipe(bus.get());
    address = readReadyLine(g_unix_input_stream_get_fd(G_UNIX_INPUT_STREAM(output)));
    if (address.empty())
        return ::testing::AssertionFailure() << "dbus-daemon printed no address";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IntegrationEnvironment::requireDisplay()
{
    if (m_display)
        return ::testing::AssertionSuccess();

    int pipeFds[2];
    if (!g_unix_open_pipe(pipeFds, FD_CLOEXEC, nullptr))
        return ::testing::AssertionFailure() << "cannot make a pipe for Xvfb";
    auto launcher = daemonLauncher(G_SUBPROCESS_FLAGS_STDERR_SILENCE);
    // Xvfb picks a free display and writes its number to descriptor 3.
    g_subprocess_launcher_take_fd(launcher.get(), pipeFds[1], 3);
    GUniqueOutPtr<GError> error;
    m_display = adoptGRef(g_subprocess_launcher_spawn(launcher.get(), &error.outPtr(), "Xvfb", "-displayfd", "3",
        "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset", nullptr));
    // Dropping the launcher closes this process's copy of the write end, so if Xvfb exits without
    // a number the read sees end of file instead of waiting out the time-out.
    launcher = {};
    const std::string display = m_display ? readReadyLine(pipeFds[0]) : std::string();
    close(pipeFds[0]);
    if (!m_display)
        return ::testing::AssertionFailure() << "cannot start Xvfb: " << error->message;
    if (display.empty()) {
        stop(m_display);
        return ::testing::AssertionFailure() << "Xvfb did not report its display";
    }
    // Xvfb writes only the number, so a reply of 99 gives DISPLAY=:99.
    g_setenv("DISPLAY", (":" + display).c_str(), TRUE);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IntegrationEnvironment::requireSecretService()
{
    if (m_keyring)
        return ::testing::AssertionSuccess();

    const std::string home = *m_root / "keyring-home";
    g_mkdir_with_parents(home.c_str(), 0700);
    auto launcher = daemonLauncher(static_cast<GSubprocessFlags>(
        G_SUBPROCESS_FLAGS_STDIN_PIPE | G_SUBPROCESS_FLAGS_STDOUT_SILENCE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // HOME and the XDG folders point under the root, so the keyring's files are made there.
    g_subprocess_launcher_setenv(launcher.get(), "HOME", home.c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "XDG_DATA_HOME", (home + "/data").c_str(), TRUE);
    g_subprocess_launcher_setenv(launcher.get(), "XDG_CONFIG_HOME", (home + "/config").c_str(), TRUE);
    GUniqueOutPtr<GError> error;
    m_keyring = adoptGRef(g_subprocess_launcher_spawn(launcher.get(), &error.outPtr(), "gnome-keyring-daemon",
        "--foreground", "--unlock", "--components=secrets", nullptr));
    if (!m_keyring)
        return ::testing::AssertionFailure() << "cannot start gnome-keyring-daemon: " << error->message;
    // The password unlocks (and first creates) the login keyring, which is
    // the default collection.
    GOutputStream* input = g_subprocess_get_stdin_pipe(m_keyring.get());
    // The length leaves out the terminating NUL; closing the pipe marks the end of the password.
    g_output_stream_write_all(input, kKeyringPassword, sizeof kKeyringPassword - 1, nullptr, nullptr, nullptr);
    g_output_stream_close(input, nullptr, nullptr);

    // Until the daemon owns its name, a client would make the bus start
    // another, locked one.
    auto bus = adoptGRef(g_dbus_connection_new_for_address_sync(m_busAddress.c_str(),
        static_cast<GDBusConnectionFlags>(
            G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT | G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, &error.outPtr()));
    if (!bus)
        return ::testing::AssertionFailure() << "cannot reach the private bus: " << error->message;
    // The count goes up by 50 per sleep, so at most 400 checks are made before giving up; time
    // spent in each call is not counted.
    for (int waited = 0; !busNameHasOwner(bus.get(), "org.freedesktop.secrets"); waited += 50) {
        if (waited >= kStartTimeoutMilliseconds) {
            stop(m_keyring);
            return ::testing::AssertionFailure() << "gnome-keyring-daemon did not take the Secret Service name";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IntegrationEnvironment::lockSecretService()
{
    GUniqueOutPtr<GError> error;
    auto service = adoptGRef(secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, &error.outPtr()));
    if (!service)
        return ::testing::AssertionFailure() << "cannot reach the Secret Service: " << error->message;
    auto collection = adoptGRef(secret_collection_for_alias_sync(
        service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error.outPtr()));
    if (!collection)
        return ::testing::AssertionFailure() << "the Secret Service has no default collection";
    // The list borrows the collection pointer and is freed with g_list_free alone, since the GRef
    // still owns the collection.
    GList* objects = g_list_append(nullptr, collection.get());
    secret_service_lock_sync(service.get(), objects, nullptr, nullptr, &error.outPtr());
    g_list_free(objects);
    // The result of the lock call is not read; failure is taken from the error alone.
    if (error)
        return ::testing::AssertionFailure() << "cannot lock the default collection: " << error->message;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult IntegrationEnvironment::restartSecretService()
{
    stop(m_keyring);
    // This process's connection to the Secret Service belongs to the daemon
    // that has ended.
    secret_service_disconnect();
    // stop cleared m_keyring, so this starts a new daemon and waits for it.
    return requireSecretService();
}

::testing::AssertionResult IntegrationEnvironment::requireBareSessionBus()
{
    if (m_bareBus)
        return ::testing::AssertionSuccess();
    // A second bus with the same configuration in its own folder; its address is kept in
    // m_bareBusAddress and DBUS_SESSION_BUS_ADDRESS is not changed.
    return startSessionBus(*m_root / "bare-bus", m_bareBus, m_bareBusAddress);
}

} // namespace webshell::testing
