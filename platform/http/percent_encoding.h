#pragma once

#include <string>
#include <string_view>

namespace webshell {

// Percent-encodes every byte but the unreserved characters of RFC 3986
// (ASCII letters and digits, "-", ".", "_" and "~"), with upper-case hex
// digits. The same in every locale: a byte above 0x7F is always escaped.
std::string percentEncode(std::string_view text);

} // namespace webshell
