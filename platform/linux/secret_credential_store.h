#pragma once

#include "platform/credential_store.h"
#include "platform/linux/file_credential_store.h"
#include "platform/linux/glib_ref.h"

#include <libsecret/secret.h>

namespace webshell {

// The schema of the items this application keeps: attributes `service` and
// `account`, one item per pair.
const SecretSchema* credentialSchema();

// Credentials in the Secret Service (GNOME Keyring, KWallet, KeePassXC...).
// When no Secret Service can be reached at all, they go to a private file
// instead, and one warning line says so.
class SecretCredentialStore final : public CredentialStore {
public:
    explicit SecretCredentialStore(std::string fallbackFilePath = FileCredentialStore::defaultPath());

    ReadResult read(const std::string& service, const std::string& account) override;
    bool write(const std::string& text, const std::string& service, const std::string& account) override;

private:
    enum class Backend { Undecided, SecretService, File };

    // The Secret Service, once reached; nothing when it is unreachable or
    // failed this time (then m_backend tells which).
    SecretService* secretService();

    Backend m_backend = Backend::Undecided;
    GRef<SecretService> m_service;
    FileCredentialStore m_fallback;
};

} // namespace webshell
