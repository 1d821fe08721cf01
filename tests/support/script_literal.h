#pragma once

// A decoder of JavaScript string literals written between apostrophes, for
// tests that read what the shell hands the page.

#include <optional>
#include <string>
#include <string_view>

namespace webshell::testing {

namespace detail {

inline constexpr std::string_view kLineSeparator = "\xE2\x80\xA8";
inline constexpr std::string_view kParagraphSeparator = "\xE2\x80\xA9";

inline std::optional<unsigned> hexValue(std::string_view digits)
{
    unsigned value = 0;
    for (char c : digits) {
        value <<= 4;
        if (c >= '0' && c <= '9')
            value |= static_cast<unsigned>(c - '0');
        else if (c >= 'a' && c <= 'f')
            value |= static_cast<unsigned>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value |= static_cast<unsigned>(c - 'A' + 10);
        else
            return std::nullopt;
    }
    return value;
}

inline void appendUTF8(std::string& text, unsigned codePoint)
{
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace detail

// The value of the body of a JavaScript string literal written between
// apostrophes, as UTF-8; nothing when the body would end the literal early,
// holds a raw line terminator, or has an escape the language rejects. Bytes
// outside escapes are taken as they are, so the decoder also works on text
// that is not valid UTF-8. Code units of \u escapes that are lone surrogates
// are not expected here and read as a failure.
inline std::optional<std::string> decodeSingleQuotedLiteral(std::string_view body)
{
    std::string text;
    std::size_t i = 0;
    while (i < body.size()) {
        const std::string_view rest = body.substr(i);
        if (rest.starts_with(detail::kLineSeparator) || rest.starts_with(detail::kParagraphSeparator))
            return std::nullopt;
        const char c = body[i];
        if (c == '\'' || c == '\n' || c == '\r')
            return std::nullopt;
        if (c != '\\') {
            text += c;
            ++i;
            continue;
        }
        if (i + 1 == body.size())
            return std::nullopt; // The backslash would escape the closing apostrophe.
        if (body.substr(i + 1).starts_with(detail::kLineSeparator)
            || body.substr(i + 1).starts_with(detail::kParagraphSeparator)) {
            // A line continuation: the value gains nothing.
            i += 1 + detail::kLineSeparator.size();
            continue;
        }
        const char escaped = body[i + 1];
        i += 2;
        switch (escaped) {
        case 'n':
            text += '\n';
            break;
        case 'r':
            text += '\r';
            break;
        case 'f':
            text += '\f';
            break;
        case 't':
            text += '\t';
            break;
        case 'b':
            text += '\b';
            break;
        case 'v':
            text += '\v';
            break;
        case '0':
            // \0 followed by a digit is a legacy octal escape, which strict
            // code rejects.
            if (i < body.size() && body[i] >= '0' && body[i] <= '9')
                return std::nullopt;
            text += '\0';
            break;
        case 'x': {
            auto value = detail::hexValue(body.substr(i, 2));
            if (body.size() - i < 2 || !value)
                return std::nullopt;
            detail::appendUTF8(text, *value);
            i += 2;
            break;
        }
        case 'u': {
            auto value = detail::hexValue(body.substr(i, 4));
            if (body.size() - i < 4 || !value || (*value >= 0xD800 && *value <= 0xDFFF))
                return std::nullopt;
            detail::appendUTF8(text, *value);
            i += 4;
            break;
        }
        case '\n':
        case '\r':
            // A line continuation: the value gains nothing.
            if (escaped == '\r' && i < body.size() && body[i] == '\n')
                ++i;
            break;
        default:
            if (escaped >= '1' && escaped <= '9')
                return std::nullopt;
            text += escaped;
        }
    }
    return text;
}

} // namespace webshell::testing
