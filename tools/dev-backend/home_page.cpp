/*
 * Fills the built-in home page template with one user's id wherever the placeholder appears, after
 * escapeHTML has turned the five characters that carry meaning in HTML text and quoted attributes
 * into entities, so the id cannot add markup.
 */
#include "tools/dev-backend/home_page.h"

#include <string_view>

namespace webshell::devbackend {

// Generated at build time from home.html.
extern const char kHomePageTemplate[];

namespace {

constexpr std::string_view kUserIdPlaceholder = "{{user_id}}";

std::string escapeHTML(const std::string& text)
{
    std::string escaped;
    for (char c : text) {
        switch (c) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        case '\'':
            escaped += "&#39;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string homePage(const std::string& userId)
{
    std::string page(kHomePageTemplate);
    const std::string escaped = escapeHTML(userId);
    // The search resumes after the inserted text, so an id containing the placeholder itself is
    // not expanded again; with the 11-character placeholder and id "1001", a hit at 40 resumes at
    // 44.
    for (auto at = page.find(kUserIdPlaceholder); at != std::string::npos;
         at = page.find(kUserIdPlaceholder, at + escaped.size()))
        page.replace(at, kUserIdPlaceholder.size(), escaped);
    return page;
}

} // namespace webshell::devbackend
