/*
 * Runs a child program through GSubprocess, with its stdout and stderr merged into one pipe. A
 * reader thread stores each line under a mutex and signals a condition variable, which the wait
 * methods block on. ShellSandbox writes the settings file and builds an environment rooted in its
 * own folder, then launches the shell's binary through ChildProcess.
 */
#include "tests/support/shell_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <sys/prctl.h>

namespace webshell::testing {

ChildProcess::ChildProcess(
    const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& environment)
    : m_cancellable(adoptGRef(g_cancellable_new()))
{
    auto launcher = adoptGRef(g_subprocess_launcher_new(
        static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_MERGE)));
    // The child never outlives a test process that crashed.
    g_subprocess_launcher_set_child_setup(
        launcher.get(), [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGKILL); }, nullptr, nullptr);
    for (const auto& [name, value] : environment) {
        // Overwrite is TRUE so a given value replaces the inherited one; an empty optional removes
        // the variable from the child's environment instead.
        if (value)
            g_subprocess_launcher_setenv(launcher.get(), name.c_str(), value->c_str(), TRUE);
        else
            g_subprocess_launcher_unsetenv(launcher.get(), name.c_str());
    }
    std::vector<const char*> arguments;
    for (const auto& argument : argv)
        arguments.push_back(argument.c_str());
    // spawnv needs a null-terminated array; the pointers stay valid because argv outlives the
    // call.
    arguments.push_back(nullptr);

    GUniqueOutPtr<GError> error;
    m_process = adoptGRef(g_subprocess_launcher_spawnv(launcher.get(), arguments.data(), &error.outPtr()));
    if (!m_process)
        throw std::runtime_error("cannot start " + argv.at(0) + ": " + error->message);
    // Started last, once m_process exists, because readLines reads from its pipe.
    m_reader = std::thread([this] { readLines(); });
}

ChildProcess::~ChildProcess()
{
    if (isRunning())
        kill();
    {
        // Grandchildren (WebKit's helper processes) may hold the pipe open a
        // little longer; their last lines are not worth a hang.
        std::unique_lock lock(m_mutex);
        // Waits for the reader to see the end of the pipe, at most five seconds. Cancelling then
        // makes a read that is still blocked return, so the join cannot hang.
        m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_ended; });
    }
    g_cancellable_cancel(m_cancellable.get());
    m_reader.join();
    // The child's output is printed only for a failing test, after join, so m_lines is no longer
    // written to.
    if (::testing::Test::HasFailure()) {
        for (const auto& line : m_lines)
            std::fprintf(stderr, "  | %s\n", line.c_str());
    }
}

void ChildProcess::readLines()
{
    auto lines = adoptGRef(g_data_input_stream_new(g_subprocess_get_stdout_pipe(m_process.get())));
    for (;;) {
        gsize length = 0;
        // Returns null at the end of the stream, on cancellation or on an error, and each of these
        // ends the loop.
        GUnique<char> line(g_data_input_stream_read_line_utf8(lines.get(), &length, m_cancellable.get(), nullptr));
        if (!line)
            break;
        {
            std::lock_guard lock(m_mutex);
            m_lines.emplace_back(line.get(), length);
        }
        m_changed.notify_all();
    }
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock and then notified, so a waiter checking m_ended cannot miss the end.
        m_ended = true;
    }
    m_changed.notify_all();
}

std::vector<std::string> ChildProcess::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

std::optional<std::string> ChildProcess::waitForLine(
    const std::function<bool(const std::string&)>& predicate, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    std::optional<std::string> found;
    // The predicate runs under the mutex over all lines so far, at every wake-up, and the earliest
    // match wins. The wait also ends when the stream has ended; with no match, or on time-out, the
    // result is empty.
    m_changed.wait_for(lock, timeout, [&] {
        for (const auto& line : m_lines) {
            if (predicate(line)) {
                found = line;
                return true;
            }
        }
        return m_ended;
    });
    return found;
}

std::optional<std::string> ChildProcess::waitForLineContaining(
    const std::string& text, std::chrono::milliseconds timeout) const
{
    return waitForLine([&](const std::string& line) { return line.find(text) != std::string::npos; }, timeout);
}

bool ChildProcess::isRunning() const
{
    // GLib reaps the child on its worker thread and forgets its identifier
    // then; no main loop has to run for that.
    return g_subprocess_get_identifier(m_process.get()) != nullptr;
}

bool ChildProcess::waitForExit(std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return !isRunning();
}

int ChildProcess::stop(std::chrono::milliseconds grace)
{
    // SIGTERM gives the child the grace period to exit by itself; a child still running after it
    // is killed.
    g_subprocess_send_signal(m_process.get(), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + grace;
    while (isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (isRunning())
        g_subprocess_force_exit(m_process.get());
    g_subprocess_wait(m_process.get(), nullptr, nullptr);
    // The raw wait status, to be read with the usual wait macros.
    return g_subprocess_get_status(m_process.get());
}

void ChildProcess::kill()
{
    g_subprocess_force_exit(m_process.get());
    g_subprocess_wait(m_process.get(), nullptr, nullptr);
}

ShellSandbox::ShellSandbox(std::string binaryPath)
    : m_binaryPath(std::move(binaryPath))
{
}

void ShellSandbox::writeSettings(const std::string& backendOrigin) const
{
    std::ofstream(settingsPath()) << "[backend]\n"
                                  << "origin=" << backendOrigin << "\n"
                                  << "[push]\n"
                                  << "app_key=0123456789abcdef01234567\n"
                                  << "broker_host=127.0.0.1\n"
                                  << "broker_port=" << m_brokerPort.number() << "\n"
                                  << "[share]\n"
                                  << "app_key=89abcdef0123456789abcdef\n"
                                  << "wechat_app_id=wx0123456789abcdef\n"
                                  << "wechat_app_secret=0123456789abcdef0123456789abcdef\n"
                                  << "default_share_link=http://www.example.com/\n"
                                  << "qq_app_id=100000000\n"
                                  << "qq_app_key=fedcba9876543210fedcba9876543210\n"
                                  << "sina_app_key=200000000\n"
                                  << "sina_app_secret=00112233445566778899aabbccddeeff\n"
                                  << "sina_redirect_url=http://sns.example.com/sina2/callback\n";
}

std::map<std::string, std::optional<std::string>> ShellSandbox::environment() const
{
    // Home and the XDG folders all point into the sandbox root, so the shell's configuration, data
    // and cache stay out of the user's.
    return {
        { "HOME", root() },
        { "XDG_CONFIG_HOME", m_root / "config" },
        { "XDG_DATA_HOME", m_root / "data" },
        { "XDG_CACHE_HOME", m_root / "cache" },
    };
}

std::unique_ptr<ChildProcess> ShellSandbox::launch(
    const std::map<std::string, std::optional<std::string>>& extraEnvironment) const
{
    auto environment = this->environment();
    for (const auto& [name, value] : extraEnvironment)
        environment[name] = value;
    return std::make_unique<ChildProcess>(
        std::vector<std::string> { m_binaryPath, "--settings", settingsPath() }, environment);
}

} // namespace webshell::testing
