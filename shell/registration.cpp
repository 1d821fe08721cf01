/*
 * Builds the registration and home-page URLs from the backend base URL. It also decides whether a
 * registration answer's status counts as 1, accepting a boolean, an integer, a float or a text.
 */
#include "shell/registration.h"

#include "platform/http/percent_encoding.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>

namespace webshell {

namespace {

// Traces: " +001x" skips the space and the sign, reads 0, 0, 1 and stops at x, giving true. "10"
// stops at the second digit because the value is 10, giving false. "-1" reads 1 but is negative,
// giving false.
bool textBeginsWithIntegerOne(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Spaces or a sign with no digit after them, and empty text, give false.
    if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    // Only the value matters: leading zeros are skipped, and any value above
    // 1 stops the scan, so no overflow can happen.
    std::uint64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
        if (value > 1)
            return false;
    }
    return value == 1 && !negative;
}

} // namespace

std::string registrationURL(const std::string& baseURL, const std::string& deviceIdentifier,
    const std::optional<std::string>& advertisingIdentifier)
{
    return baseURL + "MyInfo/registerUserByIos?uuid=" + deviceIdentifier
        + "&idfa=" + advertisingIdentifier.value_or("(null)");
}

bool registrationStatusIsOne(const OptionalJson& answer)
{
    const Json* status = findMember(answer, "status");
    if (!status)
        return false;
    // true counts as 1 and false as 0.
    if (status->is_boolean())
        return status->get<bool>();
    if (status->is_number_integer())
        return status->get<std::int64_t>() == 1;
    if (status->is_number_unsigned())
        return status->get<std::uint64_t>() == 1;
    // 1.9 truncates to 1 and counts, while 0.99 and 2.0 do not.
    if (status->is_number_float())
        return std::trunc(status->get<double>()) == 1.0;
    if (status->is_string())
        return textBeginsWithIntegerOne(status->get<std::string>());
    return false;
}

std::string homePageURL(const std::string& baseURL, const std::string& userId)
{
    return baseURL + "Home/index/user_id/" + percentEncode(userId) + ".html";
}

} // namespace webshell
