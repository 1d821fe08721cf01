/*
 * Derives a comparable origin from URL text. The scheme before the first colon must be http or
 * https and be followed by "//". The authority runs to the first slash, backslash, '?' or '#' and
 * loses everything up to its last '@'. It then splits into host and port, and a bracketed IPv6
 * host keeps its brackets. Any malformed part yields nothing.
 */
#include "shell/bridge/page_origin.h"

#include <algorithm>
#include <cctype>

namespace webshell {

namespace {

std::string lowerCased(std::string_view text)
{
    // The cast to unsigned char keeps bytes above 127 from reaching std::tolower as negative
    // values, which would be undefined.
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
}

// Only these two schemes have a default port, so any other scheme ends originOfURL with nothing.
std::optional<int> defaultPort(std::string_view scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return std::nullopt;
}

std::optional<int> parsePort(std::string_view text, int defaultValue)
{
    if (text.empty())
        return defaultValue;
    // Five digits at most keeps std::stoi within int. Leading zeros pass, so "080" gives 80.
    if (text.size() > 5 || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
        return std::nullopt;
    const int port = std::stoi(std::string(text));
    if (port > 65535)
        return std::nullopt;
    return port;
}

} // namespace

std::optional<PageOrigin> originOfURL(std::string_view url)
{
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const std::string scheme = lowerCased(url.substr(0, colon));
    const auto schemePort = defaultPort(scheme);
    if (!schemePort)
        return std::nullopt;

    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//"))
        return std::nullopt;
    rest.remove_prefix(2);
    // Web URL parsers end the authority at a backslash too, for these schemes.
    std::string_view authority = rest.substr(0, rest.find_first_of("/\\?#"));
    // The last '@' is taken, so "a@b@host" leaves "host".
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);

    std::string_view host;
    std::string_view portText;
    if (authority.starts_with('[')) {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos)
            return std::nullopt;
        // "[::1]:8080" gives host "[::1]" with its brackets and port 8080, while "[::1]x" is
        // rejected.
        host = authority.substr(0, close + 1);
        std::string_view afterHost = authority.substr(close + 1);
        if (!afterHost.empty() && !afterHost.starts_with(':'))
            return std::nullopt;
        portText = afterHost.empty() ? afterHost : afterHost.substr(1);
    } else {
        const std::size_t portColon = authority.find(':');
        // With no colon, substr takes the whole authority as host. "h:80:90" leaves "80:90", which
        // the digit test rejects.
        host = authority.substr(0, portColon);
        if (portColon != std::string_view::npos)
            portText = authority.substr(portColon + 1);
    }
    if (host.empty())
        return std::nullopt;
    const auto port = parsePort(portText, *schemePort);
    if (!port)
        return std::nullopt;
    return PageOrigin { scheme, lowerCased(host), *port };
}

} // namespace webshell
