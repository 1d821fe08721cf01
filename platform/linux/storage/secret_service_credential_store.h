#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/storage/credential_store.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace webshell {

// Owns one reference to a secret value, which is no GObject.
using SecretValueRef = CUnique<SecretValue, secret_value_unref>;

// The schema of the items this application keeps: attributes `service` and
// `account`, one item per pair.
const SecretSchema* credentialSchema();

// Credentials in the Secret Service (GNOME Keyring, KWallet, KeePassXC...) of
// the session bus. A session without one is told apart from a service that
// fails: it reads as Unavailable, and the bus is not asked again.
class SecretServiceCredentialStore final : public CredentialStore {
public:
    SecretServiceCredentialStore() = default;
    ~SecretServiceCredentialStore() override;
    SecretServiceCredentialStore(const SecretServiceCredentialStore&) = delete;
    SecretServiceCredentialStore& operator=(const SecretServiceCredentialStore&) = delete;

    // Starts connecting to the Secret Service on a thread of its own, and
    // reads the item there; the first read or write takes the connection
    // from there, as if it had made it itself. The answer, whatever it is,
    // answers the item's reads until the store writes, so that a locked
    // collection asks the user once.
    void readAhead(const std::string& service, const std::string& account);

    ReadResult read(const std::string& service, const std::string& account) override;
    bool write(const std::string& text, const std::string& service, const std::string& account) override;

    // Whether this session has been found to have no Secret Service.
    bool isUnreachable() const { return m_unreachable; }

private:
    // What one attempt to reach the Secret Service found.
    struct Connection {
        GRef<GDBusConnection> bus;
        GRef<SecretService> service;
        GUniqueOutPtr<GError> error;
    };

    // What a search found, and why it failed.
    struct Search {
        ReadResult result;
        std::string error;
    };

    // An item's answer read ahead.
    struct ItemAnswer {
        std::string service;
        std::string account;
        Search found;
    };

    static std::unique_ptr<Connection> connect();
    static Search search(SecretService* secrets, const std::string& service, const std::string& account);
    static ReadResult answer(const Search& found);

    // The Secret Service, once reached; nothing when the session has none or
    // it failed this time (then m_unreachable tells which).
    SecretService* secretService();

    bool m_unreachable = false;
    GRef<SecretService> m_service;
    // The connection and the answer made ahead: only m_connecting touches
    // them until it is joined. The answer then serves the item's reads until
    // the store writes.
    std::unique_ptr<Connection> m_connectionAhead;
    std::optional<ItemAnswer> m_readAhead;
    std::thread m_connecting;
};

} // namespace webshell
