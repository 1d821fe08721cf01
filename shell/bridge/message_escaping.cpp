#include "shell/bridge/message_escaping.h"

#include <array>
#include <utility>

namespace webshell {

namespace {

struct EscapingPass {
    std::string_view from;
    std::string_view to;
};

// The backslash goes first, so that the backslashes the later passes add
// are not doubled again. The page's script side expects exactly these passes
// in this order.
constexpr std::array<EscapingPass, 8> kEscapingPasses { {
    { "\\", "\\\\" },
    { "\"", "\\\"" },
    { "'", "\\'" },
    { "\n", "\\n" },
    { "\r", "\\r" },
    { "\f", "\\f" },
    { "\u2028", "\\u2028" },
    { "\u2029", "\\u2029" },
} };

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    std::string result;
    result.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, start)) {
        result.append(text, start, found - start);
        result.append(to);
        start = found + from.size();
    }
    result.append(text, start);
    return result;
}

} // namespace

std::string escapeMessageForScript(std::string_view messageJSON)
{
    std::string text(messageJSON);
    for (const auto& pass : kEscapingPasses)
        text = replaceAll(text, pass.from, pass.to);
    return text;
}

} // namespace webshell
