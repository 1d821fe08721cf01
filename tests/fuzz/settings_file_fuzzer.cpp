// Reads arbitrary files as the installation's settings file. A file that
// cannot be used must be reported by one of the reader's own fixed texts,
// never by anything taken from the file, which holds secrets; a file that is
// used must give an origin in the form the web view reports a page's origin
// in, which reads back as itself.

#include "platform/linux/settings_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

// The input goes to a file in memory, so that no run touches the disk.
struct SettingsFile {
    int descriptor = memfd_create("settings.ini", 0);
    std::string path = "/proc/self/fd/" + std::to_string(descriptor);
};

// A settings file with only this origin in it.
std::string writtenBack(const WebOrigin& origin)
{
    static const SettingsFile file;
    const std::string text = "[backend]\norigin=" + serializedOrigin(origin) + "\n";
    require(ftruncate(file.descriptor, 0) == 0
            && pwrite(file.descriptor, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()),
        "the origin is written out");
    return file.path;
}

bool isFixedProblem(std::string_view problem)
{
    static constexpr std::array<std::string_view, 5> kProblems {
        "not a valid settings file (groups in [brackets], lines of key=value)",
        "[backend] origin is missing",
        "[backend] origin must have the form http://host[:port] or https://host[:port]",
        "[push] broker_port must be a port number from 1 to 65535",
        "no such file (copy settings.example.ini there and fill it in)",
    };
    for (std::string_view known : kProblems) {
        if (problem == known)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const SettingsFile file;
    require(file.descriptor >= 0 && ftruncate(file.descriptor, 0) == 0
            && pwrite(file.descriptor, data, size, 0) == static_cast<ssize_t>(size),
        "the input is written");
    const std::string& path = file.path;

    const SettingsFileResult result = readSettingsFile(path);
    if (!result.settings) {
        const std::string prefix = "Settings file " + path + ": ";
        require(result.error.starts_with(prefix), "the error names the file");
        require(isFixedProblem(std::string_view(result.error).substr(prefix.size())),
            "the error is one of the reader's own texts");
        return 0;
    }

    // The origin is in the form the web view reports a page's origin in,
    // and reads back as itself.
    const WebOrigin& origin = result.settings->backendOrigin;
    require(origin.scheme == "http" || origin.scheme == "https", "the origin is http or https");
    require(origin.port >= 1 && origin.port <= 65535, "the origin's port is a port");
    const bool bracketed = origin.host.starts_with('[') && origin.host.ends_with(']');
    require(!origin.host.empty()
            && std::all_of(origin.host.begin(), origin.host.end(),
                [&](char c) {
                    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_'
                        || (bracketed && (c == ':' || c == '[' || c == ']'));
                }),
        "the origin's host is in lower case and holds nothing a URL would escape");
    require(result.error.empty(), "a usable file reports no problem");
    require(readSettingsFile(writtenBack(origin)).settings->backendOrigin == origin,
        "the origin written out reads back as itself");
    require(result.settings->push.brokerPort >= 1 && result.settings->push.brokerPort <= 65535,
        "the broker port is a port");
    return 0;
}
