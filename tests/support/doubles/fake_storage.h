/*
 * In-memory doubles for the credential store, preferences, advertising identifier and documents
 * folder; each keeps its data in public fields, and flags turn on the failure answers a test
 * wants.
 */
#pragma once

#include "platform/advertising_identifier.h"
#include "platform/credential_store.h"
#include "platform/documents.h"
#include "platform/preferences.h"

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace webshell::testing {

class FakeCredentialStore final : public CredentialStore {
public:
    // Checks run in a fixed order: unavailable wins over readFails, and only then is the item
    // looked up; readCount grows even when the read fails.
    ReadResult read(const std::string& service, const std::string& account) override
    {
        ++readCount;
        if (unavailable)
            return { ReadStatus::Unavailable, {} };
        if (readFails)
            return { ReadStatus::Failed, {} };
        auto it = items.find({ service, account });
        // An empty stored text reads as NotFound, so after write("", s, a) a read of s, a still
        // gives NotFound.
        if (it == items.end() || it->second.empty())
            return { ReadStatus::NotFound, {} };
        return { ReadStatus::Found, it->second };
    }
    bool write(const std::string& text, const std::string& service, const std::string& account) override
    {
        ++writeCount;
        // An unavailable store also refuses writes; writeCount still counts the attempt, and items
        // stay unchanged.
        if (writeFails || unavailable)
            return false;
        items[{ service, account }] = text;
        return true;
    }

    std::map<std::pair<std::string, std::string>, std::string> items;
    // A store that this system does not have.
    bool unavailable = false;
    bool readFails = false;
    bool writeFails = false;
    int readCount = 0;
    int writeCount = 0;
};

class FakePreferences final : public Preferences {
public:
    OptionalJson objectForKey(const std::string& key) const override
    {
        auto it = values.find(key);
        if (it == values.end())
            return std::nullopt;
        return it->second;
    }
    void setObject(const Json& value, const std::string& key) override { values[key] = value; }

    std::map<std::string, Json> values;
};

class FakeAdvertisingIdentifier final : public AdvertisingIdentifier {
public:
    std::optional<std::string> identifier() override { return value; }

    // Set to std::nullopt for a device that gives no identifier.
    std::optional<std::string> value = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
};

// An in-memory documents folder.
class FakeDocumentStore final : public DocumentStore {
public:
    std::string documentsDirectory() const override { return "/documents"; }
    bool writeAtomically(const std::string& path, const std::string& bytes) override
    {
        // A failed write leaves any earlier contents of the path in place.
        if (writeFails)
            return false;
        files[path] = bytes;
        return true;
    }

    std::map<std::string, std::string> files;
    bool writeFails = false;
};

} // namespace webshell::testing
