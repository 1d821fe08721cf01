#pragma once

#include <string>

namespace webshell {

// The secure credential store: one text per (service, account).
class CredentialStore {
public:
    enum class ReadStatus {
        Found,
        // No item, or an item whose value is empty or not UTF-8.
        NotFound,
        // The store could not be asked (locked, not answering): an item may
        // exist.
        Failed,
        // There is no such store on this system: it holds nothing and keeps
        // nothing.
        Unavailable,
    };
    struct ReadResult {
        ReadStatus status = ReadStatus::NotFound;
        std::string value;
    };

    virtual ~CredentialStore() = default;

    virtual ReadResult read(const std::string& service, const std::string& account) = 0;
    // Replaces: removes any item for the pair, then adds one. False when the
    // text is kept nowhere.
    virtual bool write(const std::string& text, const std::string& service, const std::string& account) = 0;
};

} // namespace webshell
