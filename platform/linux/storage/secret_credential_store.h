#pragma once

#include "platform/linux/storage/file_credential_store.h"
#include "platform/linux/storage/secret_service_credential_store.h"
#include "platform/storage/mirrored_credential_store.h"

namespace webshell {

// The application's credential store: the session's Secret Service and a
// private file, kept as one. Each value lives in both where it can, so that
// a launch in a session with a Secret Service and one without find the same
// device identifier. When the session has no Secret Service, one warning line
// says where the credentials are kept instead.
class SecretCredentialStore final : public CredentialStore {
public:
    explicit SecretCredentialStore(std::string filePath = FileCredentialStore::defaultPath());

    // Starts connecting to the Secret Service and reading the item there,
    // for the first read or write.
    void readAhead(const std::string& service, const std::string& account)
    {
        m_secretService.readAhead(service, account);
    }

    ReadResult read(const std::string& service, const std::string& account) override;
    bool write(const std::string& text, const std::string& service, const std::string& account) override;

private:
    void reportMissingSecretServiceOnce();

    SecretServiceCredentialStore m_secretService;
    FileCredentialStore m_file;
    MirroredCredentialStore m_stores { { m_secretService, m_file } };
    bool m_reportedMissingSecretService = false;
};

} // namespace webshell
