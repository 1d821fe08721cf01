#pragma once

#include "platform/credential_store.h"

#include <functional>
#include <vector>

namespace webshell {

// Several credential stores kept as one, so that a value stays the same
// whichever of them a session can reach. A read asks every store; a value
// found in some of them is written into each other one that answered without
// it, so that a later session that reaches only that store finds it too.
// "None" is said only when every store that is there says so and none of
// them failed: a store that cannot be read may hold the value.
class MirroredCredentialStore final : public CredentialStore {
public:
    // In order of preference: where stores hold different values, the first
    // one's value wins and replaces the others. Not owned.
    explicit MirroredCredentialStore(std::vector<std::reference_wrapper<CredentialStore>> stores);

    ReadResult read(const std::string& service, const std::string& account) override;
    // Writes into every store; true when at least one of them keeps the text
    // (the next read copies it into the others).
    bool write(const std::string& text, const std::string& service, const std::string& account) override;

private:
    std::vector<std::reference_wrapper<CredentialStore>> m_stores;
};

} // namespace webshell
