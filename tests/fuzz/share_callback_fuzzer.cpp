// Reads arbitrary text as an incoming URL that may be a share target's
// answer. A URL read as an answer must be one that "<scheme>://share?..."
// describes, with one "code" member that is exactly the decimal number given.

#include "platform/share/share_callback.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

// The value of an optional minus and decimal digits, leading zeros allowed;
// nothing for any other text or a value outside 64 bits.
std::optional<long long> decimalValue(std::string_view text)
{
    const bool negative = text.starts_with('-');
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    long long value = 0;
    for (char digit : digits.substr(std::min(digits.find_first_not_of('0'), digits.size()))) {
        if (value > (std::numeric_limits<long long>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (digit - '0');
    }
    return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view url(reinterpret_cast<const char*>(data), size);
    const auto callback = parseShareCallbackURL(url);
    if (!callback)
        return 0;

    require(!callback->scheme.empty() && url.starts_with(callback->scheme + "://share?"),
        "an answer begins with its scheme and the share path");
    require(callback->scheme.find_first_of(":/?#&=") == std::string::npos, "the scheme is one word");
    require(url.find('#') == std::string_view::npos, "an answer carries no fragment");

    const std::string_view query = url.substr(callback->scheme.size() + std::string_view("://share?").size());
    int codes = 0;
    std::size_t start = 0;
    while (start <= query.size()) {
        const std::size_t end = std::min(query.find('&', start), query.size());
        const std::string_view member = query.substr(start, end - start);
        if (member.starts_with("code=")) {
            ++codes;
            require(decimalValue(member.substr(5)) == callback->code, "the code is the number the URL gives");
        }
        require(member != "code", "a code member has a value");
        start = end + 1;
    }
    require(codes == 1, "an answer has exactly one code");
    return 0;
}
