#include "platform/linux/app/url_opening.h"

#include "platform/linux/glib_ref.h"
#include "platform/text/text_case.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace webshell {

namespace {

// Opened by the desktop whether or not an application declares them.
constexpr std::array<std::string_view, 3> kNetworkSchemes { "http", "https", "mailto" };

// Local files, and code or content made by the URL itself.
constexpr std::array<std::string_view, 3> kLocalContentSchemes { "file", "javascript", "data" };

template <std::size_t size> bool isOneOf(const std::string& scheme, const std::array<std::string_view, size>& schemes)
{
    return std::ranges::find(schemes, scheme) != schemes.end();
}

} // namespace

std::string urlScheme(const std::string& url)
{
    GUnique<char> scheme(g_uri_parse_scheme(url.c_str()));
    if (!scheme)
        return {};
    return asciiLowercased(scheme.get());
}

URLOpening urlOpening(
    const std::string& scheme, const std::function<bool(const std::string& scheme)>& applicationTakesScheme)
{
    if (isOneOf(scheme, kNetworkSchemes))
        return URLOpening::Open;
    if (isOneOf(scheme, kLocalContentSchemes))
        return URLOpening::RefusedLocalContent;
    return applicationTakesScheme(scheme) ? URLOpening::Open : URLOpening::RefusedNoApplication;
}

} // namespace webshell
