#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace webshell {

struct UTF8Character {
    char32_t codePoint;
    // In bytes.
    std::size_t length;
};

// The character that starts the text, or nothing when no well-formed UTF-8
// sequence does: a stray or truncated sequence, an overlong form, a
// surrogate, or a code point beyond U+10FFFF.
std::optional<UTF8Character> decodeUTF8(std::string_view text);

void appendUTF8(std::string& out, char32_t codePoint);

} // namespace webshell
