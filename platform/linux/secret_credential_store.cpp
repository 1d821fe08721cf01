/*
 * Passes reads and writes through to m_stores unchanged. After each call, it logs one console line
 * the first time m_secretService reports itself unreachable, naming the file that holds the
 * credentials instead.
 */
#include "platform/linux/secret_credential_store.h"

#include "platform/console.h"

namespace webshell {

SecretCredentialStore::SecretCredentialStore(std::string filePath)
    : m_file(std::move(filePath))
{
}

CredentialStore::ReadResult SecretCredentialStore::read(const std::string& service, const std::string& account)
{
    ReadResult result = m_stores.read(service, account);
    reportMissingSecretServiceOnce();
    return result;
}

bool SecretCredentialStore::write(const std::string& text, const std::string& service, const std::string& account)
{
    const bool kept = m_stores.write(text, service, account);
    reportMissingSecretServiceOnce();
    return kept;
}

void SecretCredentialStore::reportMissingSecretServiceOnce()
{
    // Once the flag is set, later calls stay silent even while the service remains unreachable.
    if (m_reportedMissingSecretService || !m_secretService.isUnreachable())
        return;
    m_reportedMissingSecretService = true;
    consoleLog(
        "No Secret Service is reachable; credentials are kept in " + m_file.path() + ", readable only by this user");
}

} // namespace webshell
