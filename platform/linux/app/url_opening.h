#pragma once

#include <functional>
#include <string>

namespace webshell {

// What becomes of a URL that the page asks the system to open. The page is
// remote content: it may send the user to another machine (http, https), to
// mail (mailto), or to another application through that application's own
// scheme. It may not reach this machine's files or run code here, which the
// desktop's default handlers would do with file:, javascript: and data: URLs,
// and with the schemes that GIO serves by itself rather than through an
// application of the scheme (trash:, computer:, resource:, ...).
enum class URLOpening {
    Open,
    RefusedLocalContent,
    RefusedNoApplication,
};

// The URL's scheme in lower case; empty when it has none.
std::string urlScheme(const std::string& url);

URLOpening urlOpening(
    const std::string& scheme, const std::function<bool(const std::string& scheme)>& applicationTakesScheme);

} // namespace webshell
