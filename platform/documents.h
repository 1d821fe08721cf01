#pragma once

#include <string>

namespace webshell {

// The application's documents folder and the file operations on it.
class DocumentStore {
public:
    virtual ~DocumentStore() = default;

    virtual std::string documentsDirectory() const = 0;
    // Writes to a temporary file that then replaces the target, so a failed
    // write leaves an earlier file of that name whole.
    virtual bool writeAtomically(const std::string& path, const std::string& bytes) = 0;
};

} // namespace webshell
