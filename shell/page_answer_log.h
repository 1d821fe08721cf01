#pragma once

#include "platform/json/json.h"

namespace webshell {

// The one console line for the page's answer to a message the shell sent
// ("isJailBreak", "sendImageURL"); "(null)" when the page answered nothing.
void logPageAnswer(const OptionalJson& responseData);

} // namespace webshell
