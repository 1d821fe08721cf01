#pragma once

#include <string>
#include <vector>

namespace webshell {

// The user's preferred languages as language tags ("en-US"), in order, from
// the locale names that the C library and GLib use ("en_US.UTF-8", "en_US",
// "en", "C"): encodings and modifiers are dropped, "C" and "POSIX" are left
// out, and each tag appears once. With none left, the list is {"en"}, the
// language of the C locale.
std::vector<std::string> languageTagsFromLocaleNames(const std::vector<std::string>& localeNames);

// "Accept-Language": the first languages weighted 1, 0.9, 0.8, ... down to 0.5,
// each as "<tag>;q=<weight>", joined by ", ".
std::string acceptLanguageHeader(const std::vector<std::string>& languageTags);

struct UserAgentFields {
    std::string executableName;
    std::string version;
    std::string model;
    std::string systemName;
    std::string systemVersion;
    double scale = 1;
};

// "User-Agent": "<executable>/<version> (<model>; <system> <version>; Scale/<scale>)",
// the scale with two decimals. Not yet folded to ASCII.
std::string userAgentText(const UserAgentFields& fields);

} // namespace webshell
