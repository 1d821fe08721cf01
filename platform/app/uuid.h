#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace webshell {

// A new random (version 4) UUID in canonical upper-case text form.
std::string createUUIDString();

// The canonical upper-case text form (8-4-4-4-12 hexadecimal digits) of the
// bytes as a version 4 UUID: the version and variant bits are set, every
// other bit is kept.
std::string version4UUIDString(std::array<std::uint8_t, 16> bytes);

} // namespace webshell
