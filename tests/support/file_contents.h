#pragma once

#include <glib.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

// The lines of a text file; none when it cannot be read.
inline std::vector<std::string> fileLines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

} // namespace webshell::testing
