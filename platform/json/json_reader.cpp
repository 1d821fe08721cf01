#include "platform/json/json_reader.h"

namespace webshell {

namespace {

// Parsing, printing and freeing nested values recurse, so a page must not be
// able to hand over a value deep enough to exhaust the stack.
bool nestingWithinLimit(std::string_view text)
{
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJSONNestingDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

} // namespace

std::optional<Json> readJSONObjectOrArray(std::string_view text)
{
    // The parser would take a NUL byte for the end of the text; valid JSON
    // holds none anywhere.
    if (text.find('\0') != std::string_view::npos || !nestingWithinLimit(text))
        return std::nullopt;
    Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!value.is_object() && !value.is_array())
        return std::nullopt;
    return value;
}

} // namespace webshell
