#pragma once

#include <string>

namespace webshell {

// A new random (version 4) UUID in canonical upper-case text form.
std::string createUUIDString();

} // namespace webshell
