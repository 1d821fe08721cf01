#pragma once

#include <functional>
#include <string_view>

namespace webshell {

// Writes one console line (standard error). Every log line of the shell goes
// through here so that tests can read what was written.
void consoleLog(std::string_view line);

using ConsoleSink = std::function<void(std::string_view line)>;

// Replaces the destination of console lines; an empty sink restores standard
// error. Tests only.
void setConsoleSinkForTesting(ConsoleSink sink);

} // namespace webshell
