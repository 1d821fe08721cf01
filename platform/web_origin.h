#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// The origin of an http or https page: scheme and host in lower case, the
// host in its ASCII form (an IPv6 address in brackets), and the port with the
// scheme's default filled in, so that equal origins compare equal however
// their URLs were written.
struct WebOrigin {
    std::string scheme;
    std::string host;
    int port = 0;

    bool operator==(const WebOrigin&) const = default;
};

// 80 for http, 443 for https; nothing for any other scheme.
std::optional<int> defaultPortOf(std::string_view scheme);

// "scheme://host" with ":port" when the port is not the scheme's default:
// the form in which a page reads its own origin (location.origin).
std::string serializedOrigin(const WebOrigin& origin);

} // namespace webshell
