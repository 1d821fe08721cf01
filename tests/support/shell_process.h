#pragma once

#include "platform/linux/glib_ref.h"
#include "tests/support/reserved_port.h"
#include "tests/support/temporary_directory.h"

#include <gio/gio.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace webshell::testing {

// A program run as a child process, with its standard output and error read
// line by line as it writes them.
class ChildProcess {
public:
    // The environment is the test process's own with these entries replaced;
    // an entry without a value is removed.
    ChildProcess(
        const std::vector<std::string>& argv, const std::map<std::string, std::optional<std::string>>& environment);
    ~ChildProcess();

    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::vector<std::string> lines() const;
    // The first line that satisfies the predicate, waiting for it at most the
    // time-out (which only keeps a broken test from hanging).
    std::optional<std::string> waitForLine(const std::function<bool(const std::string&)>& predicate,
        std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    std::optional<std::string> waitForLineContaining(
        const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

    bool isRunning() const;
    // Whether the process ended within the time-out, which only keeps a
    // process that never ends from hanging the test.
    bool waitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
    // Asks the process to end (SIGTERM), and kills it if it has not ended
    // within the grace time. Returns the wait status.
    int stop(std::chrono::milliseconds grace = std::chrono::seconds(10));
    void kill();

private:
    void readLines();

    GRef<GSubprocess> m_process;
    GRef<GCancellable> m_cancellable;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::vector<std::string> m_lines;
    bool m_ended = false;
    std::thread m_reader;
};

// A private installation of the shell for one test: its own configuration,
// data and cache folders (which persist between launches in the same test),
// and a generated settings file.
class ShellSandbox {
public:
    explicit ShellSandbox(std::string binaryPath);

    const std::string& root() const { return m_root.path(); }
    std::string settingsPath() const { return m_root / "settings.ini"; }
    std::string preferencesPath() const { return m_root / "config/webshell/preferences.json"; }
    std::string credentialFilePath() const { return m_root / "data/webshell/credentials.json"; }

    // A settings file with the given backend origin, a push broker port of
    // this sandbox's own on which nothing answers, and placeholder values for
    // every other key.
    void writeSettings(const std::string& backendOrigin) const;

    // The environment that puts the shell's folders in the sandbox, for the
    // shell and for a second instance that hands the first one a URL.
    std::map<std::string, std::optional<std::string>> environment() const;

    std::unique_ptr<ChildProcess> launch(
        const std::map<std::string, std::optional<std::string>>& extraEnvironment = {}) const;

private:
    TemporaryDirectory m_root;
    std::string m_binaryPath;
    ReservedPort m_brokerPort;
};

} // namespace webshell::testing
