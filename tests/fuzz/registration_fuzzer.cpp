// Feeds the registration rules with arbitrary text: as a registration answer
// (when it reads as JSON), as the text of its `status`, and as a user id that
// names the home page. The status rule is checked against a reading of its own
// written here from the rule, not from the code.

#include "shell/registration.h"
#include "tests/fuzz/fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A text counts as 1 when, after white space and an optional sign, its run of
// decimal digits is 1 once leading zeros are dropped, and the sign is not minus.
bool textCountsAsOne(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i]))
        ++i;
    char sign = '+';
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        sign = text[i++];
    std::size_t digitsEnd = i;
    while (digitsEnd < text.size() && text[digitsEnd] >= '0' && text[digitsEnd] <= '9')
        ++digitsEnd;
    std::string_view digits = text.substr(i, digitsEnd - i);
    while (digits.size() > 1 && digits.front() == '0')
        digits.remove_prefix(1);
    return digits == "1" && sign == '+';
}

bool statusCountsAsOne(const Json& status)
{
    switch (status.type()) {
    case Json::value_t::boolean:
        return status.get<bool>();
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return status == 1;
    case Json::value_t::number_float: {
        double value = status.get<double>();
        return value >= 1.0 && value < 2.0;
    }
    case Json::value_t::string:
        return textCountsAsOne(status.get<std::string>());
    default:
        return false;
    }
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
        || c == '_' || c == '~';
}

// Decodes a path segment that may hold only unreserved characters and
// percent escapes; anything else gives no text.
std::optional<std::string> decodeSegment(std::string_view segment)
{
    std::string text;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        char c = segment[i];
        if (isUnreserved(c)) {
            text += c;
            continue;
        }
        if (c != '%' || i + 2 >= segment.size() || !isHexDigit(segment[i + 1]) || !isHexDigit(segment[i + 2]))
            return std::nullopt;
        text += static_cast<char>(std::stoi(std::string(segment.substr(i + 1, 2)), nullptr, 16));
        i += 2;
    }
    return text;
}

void checkHomePage(const std::string& userId)
{
    const std::string base = "http://backend.test/pellimora/index.php/Api/";
    const std::string prefix = base + "Home/index/user_id/";
    const std::string suffix = ".html";
    std::string url = homePageURL(base, userId);
    require(url.size() >= prefix.size() + suffix.size() && url.starts_with(prefix) && url.ends_with(suffix),
        "the home page lies under Home/index/user_id/ and ends in .html");
    std::string_view segment = std::string_view(url).substr(prefix.size(), url.size() - prefix.size() - suffix.size());
    auto decoded = decodeSegment(segment);
    require(decoded.has_value(), "the user id is one path segment of unreserved characters and escapes");
    require(*decoded == userId, "the path segment decodes back to the user id");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    Json answer = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (!answer.is_discarded()) {
        bool expected = answer.is_object() && answer.contains("status") && statusCountsAsOne(answer["status"]);
        require(registrationStatusIsOne(answer) == expected, "the status rule on a decoded answer");
    }

    require(registrationStatusIsOne(Json { { "status", text } }) == textCountsAsOne(text), "the status rule on a text");

    checkHomePage(text);
    return 0;
}
