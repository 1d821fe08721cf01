#pragma once

#include "platform/json.h"

#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The message objects of a text fetched from the page's send queue, in the
// page's order. A missing or empty text, a text that is not a JSON array and
// array elements that are not objects give no messages; the empty text and
// each such element are reported on the console. A lone UTF-16 surrogate in
// the text reads as U+FFFD.
std::vector<Json> messagesOfFetchedQueue(const std::optional<std::string>& fetchedText);

} // namespace webshell
