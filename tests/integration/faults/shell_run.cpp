/*
 * Helpers shared by the fault tests: random settings for a shell launch, a page wrapper whose
 * script can report values back, and waits on the backend's requests and on the shell's output.
 * distinctiveSettings writes an INI-style text with backend, push and share sections and keeps
 * every push and share value in order. A page reports a value by POSTing to /report, which
 * acceptReports answers and waitForReport finds by name.
 */
#include "tests/integration/faults/shell_run.h"

#include <glib.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <thread>

namespace webshell::testing {

namespace {

std::string randomDigits(std::size_t count, const char* alphabet)
{
    // A single generator, seeded from the system once and kept for the whole process, serves every
    // call.
    static std::mt19937_64 random { std::random_device {}() };
    const std::size_t size = std::char_traits<char>::length(alphabet);
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += alphabet[random() % size];
    return text;
}

std::string hex(std::size_t count)
{
    return randomDigits(count, "0123456789abcdef");
}

std::string decimal(std::size_t count)
{
    // A first digit from 1 to 9 means there is never a leading zero, so decimal(9) lies between
    // 100000000 and 999999999. count must be at least 1.
    return randomDigits(1, "123456789") + randomDigits(count - 1, "0123456789");
}

} // namespace

DistinctiveSettings distinctiveSettings(const std::string& backendOrigin, int brokerPort)
{
    // "localhost" names the broker, so that the address of the backend,
    // 127.0.0.1, cannot be mistaken for a setting of the push service.
    const std::vector<std::pair<std::string, std::string>> push {
        { "app_key", hex(24) },
        { "broker_host", "localhost" },
        { "broker_port", std::to_string(brokerPort) },
    };
    const std::vector<std::pair<std::string, std::string>> share {
        { "app_key", hex(24) },
        { "wechat_app_id", "wx" + hex(16) },
        { "wechat_app_secret", hex(32) },
        { "default_share_link", "http://share-" + hex(8) + ".example.com/" },
        { "qq_app_id", decimal(9) },
        { "qq_app_key", hex(32) },
        { "sina_app_key", decimal(9) },
        { "sina_app_secret", hex(32) },
        { "sina_redirect_url", "http://sns-" + hex(8) + ".example.com/callback" },
    };

    DistinctiveSettings settings;
    std::ostringstream text;
    text << "[backend]\norigin=" << backendOrigin << "\n[push]\n";
    for (const auto& [key, value] : push) {
        text << key << '=' << value << '\n';
        // The push app_key is the first value stored, which is why tests can read it from the
        // front of this list.
        settings.pushAndShareValues.push_back(value);
    }
    text << "[share]\n";
    for (const auto& [key, value] : share) {
        text << key << '=' << value << '\n';
        settings.pushAndShareValues.push_back(value);
    }
    settings.fileText = text.str();
    return settings;
}

std::string bridgePage(const std::string& script)
{
    return bridgeReadyPage(R"(
  function report(name, value) {
    return fetch('/report?name=' + encodeURIComponent(name), { method: 'POST', body: String(value) });
  }
)" + script);
}

std::optional<std::string> waitForReport(const devbackend::DevBackend& backend, const std::string& name)
{
    // Waits up to 120 s and returns the body of the first /report request whose name field
    // matches.
    const auto request = backend.waitForRequest(
        [&](const devbackend::ReceivedRequest& r) { return r.path == "/report" && r.queryField("name") == name; },
        std::chrono::seconds(120));
    if (!request)
        return std::nullopt;
    return request->body;
}

std::string userIdOf(const ChildProcess& shell)
{
    const auto line = shell.waitForLine([](const std::string& l) { return l.starts_with("pmr_tag_"); });
    // For the line "pmr_tag_77" this returns "77"; if no such line appears, it returns the empty
    // text.
    return line ? line->substr(std::char_traits<char>::length("pmr_tag_")) : std::string();
}

bool waitForLines(const ChildProcess& shell, const std::string& prefix, std::size_t count)
{
    // The time-out only keeps a broken test from hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    for (;;) {
        const auto lines = shell.lines();
        // Each pass counts the whole output again, so lines printed before this call also count
        // toward count.
        const auto found = std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(prefix); });
        if (static_cast<std::size_t>(found) >= count)
            return true;
        // A shell that has exited can print nothing more, so the wait returns false at once
        // instead of running on to the deadline.
        if (!shell.isRunning() || std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void acceptReports(devbackend::DevBackend& backend)
{
    backend.addHandler("/report", [](const devbackend::ReceivedRequest&) {
        return devbackend::Answer { 200, "text/plain", "ok" };
    });
}

} // namespace webshell::testing
