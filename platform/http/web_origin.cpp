#include "platform/http/web_origin.h"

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
    // Appended in two steps: GCC 12 warns falsely about ":" + a temporary
    // string at -O3 (-Wrestrict), which stops the Release build.
    if (defaultPortOf(origin.scheme) != origin.port)
        text.append(":").append(std::to_string(origin.port));
    return text;
}

} // namespace webshell
