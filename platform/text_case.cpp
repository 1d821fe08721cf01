#include "platform/text_case.h"

#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <optional>

namespace webshell {

namespace {

constexpr char32_t kCapitalIWithDot = 0x130;
constexpr char32_t kCombiningDotAbove = 0x307;
constexpr char32_t kCapitalSigma = 0x3A3;
constexpr char32_t kSmallFinalSigma = 0x3C2;

char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The C.UTF-8 locale holds Unicode's case mappings without any language's
// exceptions (no Turkish dotless i). Made once and kept for the process; the
// plain C locale, which maps ASCII only, stands in where it is not installed.
locale_t unicodeCaseLocale()
{
    static const locale_t locale = [] {
        locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(0));
        return unicode ? unicode : newlocale(LC_CTYPE_MASK, "C", locale_t(0));
    }();
    return locale;
}

struct Decoded {
    char32_t codePoint;
    std::size_t length;
};

// The code point that starts at the position, or nothing for a byte that
// does not start a well-formed UTF-8 sequence.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80)
        return Decoded { lead, 1 };
    const std::size_t length = lead < 0xC2 ? 0 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF5 ? 4 : 0;
    if (length == 0 || at + length > text.size())
        return std::nullopt;
    char32_t codePoint = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = codePoint << 6 | (byte(i) & 0x3F);
    }
    constexpr char32_t kSmallest[] = { 0, 0, 0x80, 0x800, 0x10000 };
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    return Decoded { codePoint, length };
}

void appendUTF8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t lower(char32_t c)
{
    return static_cast<char32_t>(towlower_l(static_cast<wint_t>(c), unicodeCaseLocale()));
}

bool isCased(char32_t c)
{
    const auto wide = static_cast<wint_t>(c);
    return iswupper_l(wide, unicodeCaseLocale()) || iswlower_l(wide, unicodeCaseLocale());
}

} // namespace

std::string asciiLowercased(std::string_view text)
{
    std::string result(text);
    std::transform(result.begin(), result.end(), result.begin(), asciiLower);
    return result;
}

bool equalsIgnoringASCIICase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

std::string lowercased(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    bool afterCased = false;
    for (std::size_t at = 0; at < text.size();) {
        const auto decoded = decodeAt(text, at);
        if (!decoded) {
            result += text[at++];
            afterCased = false;
            continue;
        }
        const char32_t c = decoded->codePoint;
        at += decoded->length;
        if (c == kCapitalIWithDot) {
            // Unicode's one unconditional lower case of two code points.
            appendUTF8(result, U'i');
            appendUTF8(result, kCombiningDotAbove);
        } else if (c == kCapitalSigma && afterCased) {
            // A sigma that ends a word takes its final form.
            const auto next = at < text.size() ? decodeAt(text, at) : std::nullopt;
            appendUTF8(result, next && isCased(next->codePoint) ? lower(c) : kSmallFinalSigma);
        } else {
            appendUTF8(result, lower(c));
        }
        afterCased = isCased(c);
    }
    return result;
}

} // namespace webshell
