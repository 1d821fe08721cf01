/*
 * Builds header texts: locale names become ordered, deduplicated language tags, those tags become
 * a weighted Accept-Language, and device fields become the User-Agent. Numbers go through
 * std::to_chars so that the locale set by GTK cannot change the decimal separator.
 */
#include "platform/http/header_texts.h"

#include <algorithm>
#include <charconv>

namespace webshell {

namespace {

// At most six languages: the weights 1, 0.9, 0.8, 0.7, 0.6 and 0.5.
constexpr int kMaximumLanguages = 6;

// A number formatted the same whatever the process's locale, which GTK sets
// from the user's environment.
std::string formatNumber(double value, std::chars_format format, int precision)
{
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return std::string(buffer, result.ptr);
}

} // namespace

std::vector<std::string> languageTagsFromLocaleNames(const std::vector<std::string>& localeNames)
{
    std::vector<std::string> tags;
    for (const std::string& name : localeNames) {
        // Cuts at the first '.' or '@': "en_US.UTF-8" becomes "en_US" and then "en-US", and
        // "de@euro" becomes "de".
        std::string tag = name.substr(0, name.find_first_of(".@"));
        if (tag.empty() || tag == "C" || tag == "POSIX")
            continue;
        std::replace(tag.begin(), tag.end(), '_', '-');
        if (std::find(tags.begin(), tags.end(), tag) == tags.end())
            tags.push_back(std::move(tag));
    }
    if (tags.empty())
        tags.emplace_back("en");
    return tags;
}

std::string acceptLanguageHeader(const std::vector<std::string>& languageTags)
{
    std::string header;
    // Tags after the sixth are left out, so the weights never drop below 0.5.
    const int count = std::min<int>(static_cast<int>(languageTags.size()), kMaximumLanguages);
    for (int i = 0; i < count; ++i) {
        if (i)
            header += ", ";
        // Index 0 gives 1 and index 5 gives 0.5; general format with precision 1 prints these as
        // "1" and "0.9".
        const double weight = (10 - i) / 10.0;
        header += languageTags[i] + ";q=" + formatNumber(weight, std::chars_format::general, 1);
    }
    return header;
}

std::string userAgentText(const UserAgentFields& fields)
{
    // The scale is printed with two decimals, so a scale of 2 becomes "Scale/2.00".
    return fields.executableName + "/" + fields.version + " (" + fields.model + "; " + fields.systemName + " "
        + fields.systemVersion + "; Scale/" + formatNumber(fields.scale, std::chars_format::fixed, 2) + ")";
}

} // namespace webshell
