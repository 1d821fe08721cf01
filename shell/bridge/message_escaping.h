#pragma once

#include <string>
#include <string_view>

namespace webshell {

// Escapes a message's JSON text so that it can stand between the two
// apostrophes of a script string literal and reach the page unchanged.
std::string escapeMessageForScript(std::string_view messageJSON);

} // namespace webshell
