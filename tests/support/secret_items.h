#pragma once

#include "platform/linux/secret_service_credential_store.h"

#include <gtest/gtest.h>

#include <string>

namespace webshell::testing {

// Items of the application's schema in the Secret Service of the test bus,
// read and written directly, past the application's own credential store.

// The pair's value, or the empty text when there is none.
inline std::string secretItemValue(const std::string& service, const std::string& account)
{
    GUnique<char> value(secret_password_lookup_sync(
        credentialSchema(), nullptr, nullptr, "service", service.c_str(), "account", account.c_str(), nullptr));
    return value ? value.get() : "";
}

// Adds an item with the bytes as its value to the default collection.
inline ::testing::AssertionResult storeSecretItem(
    const std::string& service, const std::string& account, const std::string& bytes)
{
    GUnique<GHashTable> attributes(
        secret_attributes_build(credentialSchema(), "service", service.c_str(), "account", account.c_str(), nullptr));
    SecretValueRef value(secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "text/plain"));
    GUniqueOutPtr<GError> error;
    if (!secret_password_storev_binary_sync(credentialSchema(), attributes.get(), SECRET_COLLECTION_DEFAULT,
            "test item", value.get(), nullptr, &error.outPtr()))
        return ::testing::AssertionFailure() << "cannot store an item: " << error->message;
    return ::testing::AssertionSuccess();
}

// Removes every item of the pair.
inline void clearSecretItems(const std::string& service, const std::string& account)
{
    secret_password_clear_sync(
        credentialSchema(), nullptr, nullptr, "service", service.c_str(), "account", account.c_str(), nullptr);
}

} // namespace webshell::testing
