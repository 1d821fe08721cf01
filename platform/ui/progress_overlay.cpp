#include "platform/ui/progress_overlay.h"

#include <algorithm>
#include <cstddef>

namespace webshell {

namespace {

std::size_t countCharacters(const std::string& utf8Text)
{
    // Count code points: every byte that does not continue a sequence.
    return std::count_if(
        utf8Text.begin(), utf8Text.end(), [](char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; });
}

} // namespace

std::chrono::milliseconds errorDisplayDuration(const std::string& utf8Text)
{
    const auto perCharacter = std::chrono::milliseconds(500 + 60 * countCharacters(utf8Text));
    return std::max(std::chrono::milliseconds(5000), perCharacter);
}

} // namespace webshell
