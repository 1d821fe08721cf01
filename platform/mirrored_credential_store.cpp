/*
 * Several credential stores act as one. A read asks each store in turn and takes the first Found
 * value as the answer, then writes it into every store that answered NotFound or held a different
 * value, and logs when values disagreed. With no Found value, the result is Failed if any store
 * failed, else NotFound if any store said so, else Unavailable. A write goes to every store and
 * reports whether at least one of them kept the text. The stores are held by reference only.
 */
#include "platform/mirrored_credential_store.h"

#include "platform/console.h"

#include <algorithm>

namespace webshell {

namespace {

using ReadStatus = CredentialStore::ReadStatus;

// True when at least one result has the status; an empty vector gives false.
bool hasStatus(const std::vector<CredentialStore::ReadResult>& results, ReadStatus status)
{
    return std::ranges::any_of(results, [status](const auto& result) { return result.status == status; });
}

} // namespace

MirroredCredentialStore::MirroredCredentialStore(std::vector<std::reference_wrapper<CredentialStore>> stores)
    : m_stores(std::move(stores))
{
}

CredentialStore::ReadResult MirroredCredentialStore::read(const std::string& service, const std::string& account)
{
    // One result per store at the same index as m_stores, so results[i] can later be written back
    // to the store that produced it.
    std::vector<ReadResult> results;
    results.reserve(m_stores.size());
    for (CredentialStore& store : m_stores)
        results.push_back(store.read(service, account));

    // The first Found in preference order wins. Example: NotFound, Found "a", Found "b" gives
    // index 1; index 0 gets "a" because it lacked it, index 2 gets "a" because it differs, and the
    // disagreement is logged.
    const auto found = std::ranges::find(results, ReadStatus::Found, &ReadResult::status);
    if (found == results.end()) {
        // Failed outranks NotFound, since a failed store may still hold the value; with no stores
        // at all the answer is Unavailable.
        if (hasStatus(results, ReadStatus::Failed))
            return { ReadStatus::Failed, {} };
        if (hasStatus(results, ReadStatus::NotFound))
            return { ReadStatus::NotFound, {} };
        return { ReadStatus::Unavailable, {} };
    }

    // A store that failed may hold a value of its own and is left alone.
    bool disagreed = false;
    // The winning store compares equal and is not rewritten; Failed and Unavailable stores are
    // skipped, and the write-back results do not change what is returned.
    for (std::size_t i = 0; i < results.size(); ++i) {
        const ReadResult& result = results[i];
        const bool differs = result.status == ReadStatus::Found && result.value != found->value;
        if (result.status == ReadStatus::NotFound || differs)
            m_stores[i].get().write(found->value, service, account);
        disagreed = disagreed || differs;
    }
    if (disagreed)
        consoleLog("Credential stores held different values for " + service + " (" + account
            + "); the preferred store's value now replaces the others");
    return *found;
}

bool MirroredCredentialStore::write(const std::string& text, const std::string& service, const std::string& account)
{
    bool kept = false;
    // The store's write comes before the `||`, so a later store is still written after an earlier
    // one kept the text.
    for (CredentialStore& store : m_stores)
        kept = store.write(text, service, account) || kept;
    return kept;
}

} // namespace webshell
