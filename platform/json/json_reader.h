#pragma once

#include "platform/json/json.h"

#include <optional>
#include <string_view>

namespace webshell {

// Reads JSON text that the page sends encoded as a string. Strict: the text
// must be UTF-8 and hold exactly one JSON object or array; a bare string,
// number, true, false or null at the top level, trailing text, or nesting
// deeper than kMaxJSONNestingDepth reads as nothing.
std::optional<Json> readJSONObjectOrArray(std::string_view text);

inline constexpr int kMaxJSONNestingDepth = 512;

} // namespace webshell
