#pragma once

#include "platform/json/json.h"

#include <string>

namespace webshell {

// A small JSON object kept in a file that only the user may read: the file
// has mode 0600, its folder 0700, and each write replaces it atomically.
struct PrivateJsonFileContents {
    enum class Status {
        Read,
        // No file yet: an empty object.
        Missing,
        // Truncated, not JSON, or not an object: an empty object.
        Corrupt,
        // The file exists but cannot be read (permissions, I/O).
        Unreadable,
    };
    Status status = Status::Missing;
    Json object = Json::object();
    // Why a file was corrupt or unreadable; it never quotes the contents.
    std::string problem;
};

PrivateJsonFileContents readPrivateJsonFile(const std::string& path);

// Writes the object; false, with the reason in `problem`, when it could not.
bool writePrivateJsonFile(const std::string& path, const Json& object, std::string& problem);

} // namespace webshell
