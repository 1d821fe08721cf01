#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace webshell::testing {

// The bytes of the file, or nothing when it cannot be read.
inline std::optional<std::string> fileContents(const std::string& path)
{
    char* contents = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr))
        return std::nullopt;
    std::string bytes(contents, length);
    g_free(contents);
    return bytes;
}

} // namespace webshell::testing
