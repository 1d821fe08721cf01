// Formats arbitrary bytes for a log line, in both line feed modes, and checks
// that the result is valid UTF-8 without anything that could break a line or
// act on a terminal, is bounded whatever the input's size, and leaves a short
// text with nothing to escape as it was.

#include "platform/log_value.h"
#include "tests/fuzz/fuzz_check.h"

#include "platform/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

constexpr std::size_t kLongestEscape = 6; // \u2028
constexpr std::size_t kLongestMark = 64;

bool isValidUTF8(const std::string& text)
{
    try {
        (void)Json(text).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// C0 controls (but for the line feeds a mode keeps), DEL, C1 controls and the
// Unicode line and paragraph separators.
bool holdsLineBreakerOrControl(const std::string& text, bool lineFeedsKept)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' && lineFeedsKept)
            continue;
        if (byte < 0x20 || byte == 0x7F)
            return true;
        const std::string_view rest = std::string_view(text).substr(i);
        if (byte == 0xC2 && rest.size() > 1 && static_cast<unsigned char>(rest[1]) <= 0x9F)
            return true;
        if (rest.starts_with("\xE2\x80\xA8") || rest.starts_with("\xE2\x80\xA9"))
            return true;
    }
    return false;
}

void check(std::string_view value, LogLineFeeds lineFeeds)
{
    const std::string logged = formatLogValue(value, lineFeeds);
    require(isValidUTF8(logged), "the logged form is valid UTF-8");
    require(!holdsLineBreakerOrControl(logged, lineFeeds == LogLineFeeds::Kept),
        "the logged form holds no control character or line separator");
    require(logged.size() <= kLogValueLimit * kLongestEscape + kLongestMark, "the logged form is bounded");

    const std::string text(value);
    if (text.size() <= kLogValueLimit && isValidUTF8(text) && !holdsLineBreakerOrControl(text, false))
        require(logged == text, "a short text with nothing to escape is logged as it is");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    check(value, LogLineFeeds::Escaped);
    check(value, LogLineFeeds::Kept);
    return 0;
}
