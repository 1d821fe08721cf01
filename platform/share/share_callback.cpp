/*
 * Reads an incoming URL of the form "<scheme>://share?code=<n>" as a share answer. It checks the
 * scheme one character at a time and requires the path "share" followed directly by "?". It
 * rejects any fragment. It then walks the query members split on "&" and requires exactly one
 * well-formed "code".
 */
#include "platform/share/share_callback.h"

#include <charconv>

namespace webshell {

namespace {

constexpr std::string_view kSchemeEnd = "://";
constexpr std::string_view kAnswerPath = "share";

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// A decimal signed 32-bit number and nothing else: no sign but "-", no
// spaces, no leading "+", no encoded digits.
std::optional<std::int32_t> parseCode(std::string_view text)
{
    std::int32_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading "-" but not "+" or spaces. A value outside the int32 range sets
    // an error, so "2147483648" gives nothing and "-1" gives -1.
    const auto [last, error] = std::from_chars(text.data(), end, value);
    // Trailing characters are refused, so "12x" gives nothing.
    if (error != std::errc() || last != end)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<ShareCallback> parseShareCallbackURL(std::string_view url)
{
    const std::size_t schemeEnd = url.find(kSchemeEnd);
    // An empty scheme, as in "://share?code=1", is refused.
    if (schemeEnd == std::string_view::npos || schemeEnd == 0)
        return std::nullopt;
    const std::string_view scheme = url.substr(0, schemeEnd);
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (!isSchemeCharacter(scheme[i], i == 0))
            return std::nullopt;
    }

    std::string_view rest = url.substr(schemeEnd + kSchemeEnd.size());
    // Together with the "?" check below, this refuses "shares?code=1" and "share/x?code=1".
    if (rest.substr(0, kAnswerPath.size()) != kAnswerPath)
        return std::nullopt;
    rest.remove_prefix(kAnswerPath.size());
    if (rest.empty() || rest.front() != '?')
        return std::nullopt;
    rest.remove_prefix(1);
    if (rest.find('#') != std::string_view::npos)
        return std::nullopt;

    std::optional<std::int32_t> code;
    while (true) {
        // An empty member, such as the one between "&&", has the key "" and is skipped.
        const std::size_t memberEnd = rest.find('&');
        const std::string_view member = rest.substr(0, memberEnd);
        const std::size_t equals = member.find('=');
        // A key with no "=" is the whole member, so a bare "code" matches here and is then
        // refused. "codex=1" does not match. For "a=1&code=7" the result is 7.
        if (member.substr(0, equals) == "code") {
            if (code || equals == std::string_view::npos)
                return std::nullopt;
            // Everything after the first "=" is the value, so "code=1=2" fails in parseCode.
            code = parseCode(member.substr(equals + 1));
            if (!code)
                return std::nullopt;
        }
        if (memberEnd == std::string_view::npos)
            break;
        rest.remove_prefix(memberEnd + 1);
    }
    if (!code)
        return std::nullopt;
    return ShareCallback { std::string(scheme), *code };
}

} // namespace webshell
