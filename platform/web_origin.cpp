/*
 * Gives the default ports of http and https and serializes an origin, leaving out a default port.
 */
#include "platform/web_origin.h"

namespace webshell {

std::optional<int> defaultPortOf(std::string_view scheme)
{
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    return std::nullopt;
}

std::string serializedOrigin(const WebOrigin& origin)
{
    std::string text = origin.scheme + "://" + origin.host;
    // Any other scheme has no default, so its port is always written.
    if (defaultPortOf(origin.scheme) != origin.port)
        text += ":" + std::to_string(origin.port);
    return text;
}

} // namespace webshell
