#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// A target application's answer to a share: "<scheme>://share?code=<code>".
struct ShareCallback {
    std::string scheme;
    std::int32_t code = 0;

    bool operator==(const ShareCallback&) const = default;
};

// Reads an incoming URL as a share answer. Anything else, however malformed,
// gives nothing. Query members other than "code" are ignored; a repeated
// "code" makes the answer ambiguous and gives nothing.
std::optional<ShareCallback> parseShareCallbackURL(std::string_view url);

} // namespace webshell
