// Reads arbitrary files as the installation's settings file. A file that
// cannot be used must be reported by one of the reader's own fixed texts,
// never by anything taken from the file, which holds secrets; a file that is
// used must give an origin the API path can be appended to.

#include "platform/linux/settings_file.h"
#include "tests/fuzz/fuzz_check.h"

#include <glib.h>
#include <sys/mman.h>
#include <unistd.h>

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

    const std::string& origin = result.settings->backendOrigin;
    // The scheme may be written in any case; it names the same scheme.
    const std::string scheme = origin.substr(0, origin.find("://"));
    require(g_ascii_strcasecmp(scheme.c_str(), "http") == 0 || g_ascii_strcasecmp(scheme.c_str(), "https") == 0,
        "the origin is http or https");
    const std::string_view authority = std::string_view(origin).substr(origin.find("//") + 2);
    require(!authority.empty() && authority.find_first_of("/?#@") == std::string_view::npos,
        "the origin ends with its host and port");
    require(result.settings->push.brokerPort >= 1 && result.settings->push.brokerPort <= 65535,
        "the broker port is a port");
    return 0;
}
