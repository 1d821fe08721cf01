/*
 * Reads and writes credentials in the session's Secret Service through libsecret. secretService()
 * reaches the service lazily. It takes the connection made by the readAhead thread if one was
 * started, or connects itself, and remembers either the service or that the session has none.
 * read() prefers the answer stored ahead for the same pair, and write() drops that answer before
 * clearing and storing the item.
 */
#include "platform/linux/storage/secret_service_credential_store.h"

#include "platform/app/console.h"
#include "platform/app/log_value.h"

#include <memory>
#include <utility>

namespace webshell {

namespace {

// Errors that mean there is no Secret Service on this bus, rather than one
// that failed to answer.
bool meansNoSecretService(const GError* error)
{
    // These errors mean no one owns the Secret Service name or the service could not be started.
    // Any other error counts as a failure of this attempt only.
    return g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_EXEC_FAILED)
        || g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_SPAWN_CHILD_EXITED);
}

GUnique<GHashTable> attributesFor(const std::string& service, const std::string& account)
{
    return GUnique<GHashTable>(
        secret_attributes_build(credentialSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
}

} // namespace

const SecretSchema* credentialSchema()
{
    // The schema is static so its pointer stays valid for every libsecret call. The entry with a
    // null name ends the attribute list.
    static const SecretSchema schema = {
        "org.webshell.Credential",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
        0,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
    };
    return &schema;
}

SecretServiceCredentialStore::~SecretServiceCredentialStore()
{
    // Joining keeps the read-ahead thread, which writes this object's members, from outliving it.
    if (m_connecting.joinable())
        m_connecting.join();
}

void SecretServiceCredentialStore::readAhead(const std::string& service, const std::string& account)
{
    // Nothing starts while an earlier thread is still unjoined, once the service is known, or once
    // the session is known to have none.
    if (m_connecting.joinable() || m_service || m_unreachable)
        return;
    m_connecting = std::thread([this, service, account] {
        m_connectionAhead = connect();
        if (!m_connectionAhead->service)
            return;
        m_readAhead = ItemAnswer { service, account, search(m_connectionAhead->service.get(), service, account) };
    });
}

std::unique_ptr<SecretServiceCredentialStore::Connection> SecretServiceCredentialStore::connect()
{
    auto connection = std::make_unique<Connection>();
    connection->bus = adoptGRef(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &connection->error.outPtr()));
    if (connection->bus)
        connection->service
            = adoptGRef(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &connection->error.outPtr()));
    return connection;
}

SecretService* SecretServiceCredentialStore::secretService()
{
    if (m_unreachable)
        return nullptr;
    if (m_service)
        return m_service.get();

    std::unique_ptr<Connection> connection;
    if (m_connecting.joinable()) {
        m_connecting.join();
        connection = std::move(m_connectionAhead);
    } else {
        connection = connect();
    }
    // No bus, or an error meaning the service does not exist, marks the session as having none, so
    // later calls return at once.
    if (!connection->bus || (!connection->service && meansNoSecretService(connection->error.get()))) {
        m_unreachable = true;
        return nullptr;
    }
    // Any other failure is logged and not remembered, so the next call tries to connect again.
    if (!connection->service) {
        consoleLog(std::string("The Secret Service does not answer: ") + formatLogValue(connection->error->message));
        return nullptr;
    }
    m_service = std::move(connection->service);
    return m_service.get();
}

SecretServiceCredentialStore::Search SecretServiceCredentialStore::search(
    SecretService* secrets, const std::string& service, const std::string& account)
{
    GUniqueOutPtr<GError> error;
    auto attributes = attributesFor(service, account);
    // UNLOCK asks for locked collections to be unlocked, and LOAD_SECRETS fetches values with the
    // items, so secret_item_get_secret can return one.
    GObjectList items(secret_service_search_sync(secrets, credentialSchema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, &error.outPtr()));
    if (error)
        return { { ReadStatus::Failed, {} }, error->message };
    if (!items)
        return { { ReadStatus::NotFound, {} }, {} };

    // Only the first matching item is used; write() keeps one item per pair.
    auto* item = static_cast<SecretItem*>(items.get()->data);
    // A collection the user did not unlock keeps its items' values back.
    if (secret_item_get_locked(item))
        return { { ReadStatus::Failed, {} }, {} };
    SecretValueRef value(secret_item_get_secret(item));
    if (!value)
        return { { ReadStatus::Failed, {} }, {} };

    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    // An empty or non-UTF-8 value reads as NotFound, as an empty string does in the file store.
    if (!bytes || length == 0 || !g_utf8_validate_len(bytes, length, nullptr))
        return { { ReadStatus::NotFound, {} }, {} };
    return { { ReadStatus::Found, std::string(bytes, length) }, {} };
}

CredentialStore::ReadResult SecretServiceCredentialStore::read(const std::string& service, const std::string& account)
{
    SecretService* secrets = secretService();
    if (!secrets)
        return { m_unreachable ? ReadStatus::Unavailable : ReadStatus::Failed, {} };
    // The stored answer is reused for every read of the same pair, even when it is a failure,
    // until a write resets it.
    if (m_readAhead && m_readAhead->service == service && m_readAhead->account == account)
        return answer(m_readAhead->found);
    return answer(search(secrets, service, account));
}

CredentialStore::ReadResult SecretServiceCredentialStore::answer(const Search& found)
{
    if (!found.error.empty())
        consoleLog(std::string("The Secret Service cannot be searched: ") + formatLogValue(found.error));
    return found.result;
}

bool SecretServiceCredentialStore::write(
    const std::string& text, const std::string& service, const std::string& account)
{
    SecretService* secrets = secretService();
    // The answer is reset before the null check, so even a write that fails drops it.
    m_readAhead.reset();
    if (!secrets)
        return false;

    auto attributes = attributesFor(service, account);
    GUniqueOutPtr<GError> error;
    // Clearing first keeps one item per pair, whatever the service does with
    // items of equal attributes.
    secret_service_clear_sync(secrets, credentialSchema(), attributes.get(), nullptr, &error.outPtr());
    if (error) {
        consoleLog(std::string("The Secret Service cannot remove an item: ") + formatLogValue(error->message));
        return false;
    }
    SecretValueRef value(secret_value_new(text.data(), static_cast<gssize>(text.size()), "text/plain"));
    // For example, service mail and account bob give the label "webshell: mail (bob)".
    const std::string label = "webshell: " + service + " (" + account + ")";
    if (!secret_service_store_sync(secrets, credentialSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
            label.c_str(), value.get(), nullptr, &error.outPtr())) {
        consoleLog(std::string("The Secret Service cannot store an item: ") + formatLogValue(error->message));
        return false;
    }
    return true;
}

} // namespace webshell
