#pragma once

#include "platform/documents.h"

namespace webshell {

// The documents folder on disk. Files in it are readable by the user alone.
class FileDocumentStore final : public DocumentStore {
public:
    // Creates the folder (mode 0700) when it is missing.
    explicit FileDocumentStore(std::string directory = defaultDirectory());

    // $XDG_DATA_HOME/webshell/Documents.
    static std::string defaultDirectory();

    std::string documentsDirectory() const override { return m_directory; }
    bool writeAtomically(const std::string& path, const std::string& bytes) override;

private:
    std::string m_directory;
};

} // namespace webshell
