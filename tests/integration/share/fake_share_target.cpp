// A stand-in for a share target's application and for the shell's own
// handler of the callback schemes, installed as a URL scheme handler by a
// desktop entry in the tests' private data folder:
//
//   webshell_fake_share_target <record folder> <URL>
//
// A URL that names a callback is a hand-over: it is appended to
// handed-over.txt and, when answer-code.txt holds a result code, answered by
// opening the callback with that code. Any other URL is an answer arriving at
// the shell: it is appended to callbacks.txt.

#include "platform/linux/glib_ref.h"
#include "tests/integration/share/url_query.h"

#include <gio/gio.h>

#include <fstream>
#include <string>

namespace {

void append(const std::string& path, const std::string& line)
{
    std::ofstream(path, std::ios::app) << line << '\n';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string folder = argv[1];
    const std::string url = argv[2];

    const auto query = webshell::testing::urlQuery(url);
    const auto callback = query.find("callback");
    if (callback == query.end()) {
        append(folder + "/callbacks.txt", url);
        return 0;
    }

    append(folder + "/handed-over.txt", url);
    std::string code;
    if (!std::getline(std::ifstream(folder + "/answer-code.txt"), code) || code.empty())
        return 0;
    const std::string answer = callback->second + "?code=" + code;
    webshell::GUniqueOutPtr<GError> error;
    if (!g_app_info_launch_default_for_uri(answer.c_str(), nullptr, &error.outPtr())) {
        append(folder + "/errors.txt", error->message);
        return 1;
    }
    return 0;
}
