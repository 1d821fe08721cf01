#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace webshell::testing {

// A private desktop for the share tests, set up before the first test: XDG
// folders of its own, desktop entries of fake WeChat and QQ applications (no
// Sina Weibo), and a stand-in for the shell's own desktop entry that takes
// the callback schemes of the WeChat identifier "wx0123456789abcdef", the QQ
// identifier "100424468" and the Sina Weibo key "123456789".
struct ShareTestDesktop {
    static constexpr char kShellDesktopEntry[] = "webshell-stand-in.desktop";

    // Where the fake applications record what they are handed.
    static std::string recordFolder();
    static std::string cacheFolder();
    // Forgets what was recorded; the fake targets answer with `code`, or do
    // not answer when it is empty.
    static void reset(const std::string& answerCode);
    // The lines of a record file once it has `count` of them, running the
    // main loop meanwhile; what it has when the applications never get that
    // far.
    static std::vector<std::string> waitForLines(const std::string& fileName, std::size_t count);
};

} // namespace webshell::testing
