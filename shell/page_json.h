#pragma once

#include "platform/json/json.h"

namespace webshell {

// Reads page data that carries a JSON object or array encoded as text. Data
// that is absent or not text, text that is not JSON, and a bare JSON value at
// the top level all give nothing.
OptionalJson readJSONText(const OptionalJson& data);

} // namespace webshell
