#include "platform/linux/http/http_default_headers.h"

#include "platform/http/header_texts.h"
#include "platform/linux/glib_ref.h"

#include <glib.h>
#include <sys/utsname.h>

#include <vector>

namespace webshell {

namespace {

constexpr char kExecutableName[] = "webshell";

// The first line of a small text file, trimmed; empty when it cannot be read.
std::string firstLine(const char* path)
{
    GUniqueOutPtr<char> contents;
    if (!g_file_get_contents(path, &contents.outPtr(), nullptr, nullptr))
        return {};
    std::string line(contents.get());
    line = line.substr(0, line.find('\n'));
    // DMI values end in a newline and may be padded with spaces.
    while (!line.empty() && g_ascii_isspace(line.back()))
        line.pop_back();
    return line;
}

std::string machineModel()
{
    for (const char* path : { "/sys/devices/virtual/dmi/id/product_name", "/sys/firmware/devicetree/base/model" }) {
        std::string model = firstLine(path);
        if (!model.empty())
            return model;
    }
    // Virtual machines and containers may expose neither; the architecture is
    // the best description left.
    struct utsname name;
    if (uname(&name) == 0)
        return name.machine;
    return "Linux";
}

std::string osInfo(const char* key, const char* fallback)
{
    GUnique<char> value(g_get_os_info(key));
    return value ? std::string(value.get()) : std::string(fallback);
}

std::vector<std::string> preferredLanguages()
{
    std::vector<std::string> names;
    for (const char* const* name = g_get_language_names(); *name; ++name)
        names.emplace_back(*name);
    return languageTagsFromLocaleNames(names);
}

} // namespace

std::string foldToASCII(const std::string& utf8Text)
{
    if (g_str_is_ascii(utf8Text.c_str()))
        return utf8Text;
    if (!g_utf8_validate(utf8Text.data(), static_cast<gssize>(utf8Text.size()), nullptr)) {
        std::string kept;
        for (unsigned char c : utf8Text) {
            if (c < 0x80)
                kept += static_cast<char>(c);
        }
        return kept;
    }
    // g_str_to_ascii() writes "?" for a character it cannot transliterate;
    // folding one character at a time tells that apart from a real "?".
    std::string folded;
    for (const char* p = utf8Text.c_str(); *p; p = g_utf8_next_char(p)) {
        const char* next = g_utf8_next_char(p);
        if (static_cast<unsigned char>(*p) < 0x80) {
            folded += *p;
            continue;
        }
        const std::string character(p, next);
        GUnique<char> ascii(g_str_to_ascii(character.c_str(), "C"));
        if (ascii && std::string_view(ascii.get()).find('?') == std::string_view::npos)
            folded += ascii.get();
    }
    return folded;
}

HttpDefaultHeaders currentHttpDefaultHeaders(double displayScale)
{
    UserAgentFields fields {
        kExecutableName,
        WEBSHELL_VERSION,
        machineModel(),
        osInfo(G_OS_INFO_KEY_NAME, "Linux"),
        osInfo(G_OS_INFO_KEY_VERSION_ID, ""),
        displayScale,
    };
    return HttpDefaultHeaders { acceptLanguageHeader(preferredLanguages()), foldToASCII(userAgentText(fields)) };
}

} // namespace webshell
