#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace webshell {

// The origin of an http or https URL: scheme and host in lower case, and the
// port with the scheme's default filled in, so that equal origins compare
// equal however their URLs were written.
struct PageOrigin {
    std::string scheme;
    std::string host;
    int port = 0;

    bool operator==(const PageOrigin&) const = default;
};

// Nothing for a URL of another scheme or one that names no host.
std::optional<PageOrigin> originOfURL(std::string_view url);

} // namespace webshell
