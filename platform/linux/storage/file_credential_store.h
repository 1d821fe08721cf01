#pragma once

#include "platform/storage/credential_store.h"

namespace webshell {

// Credentials in a JSON file that only the user can read, for systems that
// offer no Secret Service.
class FileCredentialStore final : public CredentialStore {
public:
    explicit FileCredentialStore(std::string path);

    // $XDG_DATA_HOME/webshell/credentials.json
    static std::string defaultPath();

    const std::string& path() const { return m_path; }

    ReadResult read(const std::string& service, const std::string& account) override;
    bool write(const std::string& text, const std::string& service, const std::string& account) override;

private:
    std::string m_path;
    bool m_reportedDamage = false;
};

} // namespace webshell
