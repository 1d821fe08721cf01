#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webshell {

// Standard padded Base64 (RFC 4648, basic alphabet) in one line.
std::size_t base64EncodedLength(std::size_t byteCount);

// Appends the Base64 text of the bytes to `out`, so that a large text can be
// written straight into the buffer that sends it.
void appendBase64(std::string& out, std::string_view bytes);

} // namespace webshell
