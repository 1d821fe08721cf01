#include "platform/text/text_case.h"

#include "platform/text/utf8.h"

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
        const auto decoded = decodeUTF8(text.substr(at));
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
            const auto next = decodeUTF8(text.substr(at));
            appendUTF8(result, next && isCased(next->codePoint) ? lower(c) : kSmallFinalSigma);
        } else {
            appendUTF8(result, lower(c));
        }
        afterCased = isCased(c);
    }
    return result;
}

} // namespace webshell
