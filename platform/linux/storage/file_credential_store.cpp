/*
 * Reads and writes credentials as strings in a JSON file holding an object of services, each an
 * object that maps accounts to their text. Both read and write load the whole file through
 * readPrivateJsonFile, and write saves the whole object back through writePrivateJsonFile.
 */
#include "platform/linux/storage/file_credential_store.h"

#include "platform/app/console.h"
#include "platform/linux/app/application_folders.h"
#include "platform/linux/storage/private_json_file.h"

#include <glib.h>

namespace webshell {

namespace {

using Status = PrivateJsonFileContents::Status;

} // namespace

FileCredentialStore::FileCredentialStore(std::string path)
    : m_path(std::move(path))
{
}

std::string FileCredentialStore::defaultPath()
{
    return applicationFolders().data + "/credentials.json";
}

CredentialStore::ReadResult FileCredentialStore::read(const std::string& service, const std::string& account)
{
    PrivateJsonFileContents contents = readPrivateJsonFile(m_path);
    if (contents.status == Status::Unreadable) {
        consoleLog("Credential file " + m_path + " cannot be read: " + contents.problem);
        // An unreadable file is a failure and is logged on every call. A missing file falls
        // through with an empty object and reads as NotFound.
        return { ReadStatus::Failed, {} };
    }
    // Writes are atomic, so a damaged file cannot become whole again by
    // waiting: it counts as empty and the next write replaces it.
    if (contents.status == Status::Corrupt && !m_reportedDamage) {
        // The flag lasts as long as the store object, so repeated reads of the same damaged file
        // log only once.
        m_reportedDamage = true;
        consoleLog("Credential file " + m_path + " ignored: " + contents.problem);
    }

    const Json& items = contents.object;
    auto byService = items.find(service);
    if (byService == items.end() || !byService->is_object())
        return { ReadStatus::NotFound, {} };
    auto value = byService->find(account);
    // A value that is not a string, or is an empty string, reads as NotFound, the same as no
    // value.
    if (value == byService->end() || !value->is_string() || value->get_ref<const std::string&>().empty())
        return { ReadStatus::NotFound, {} };
    return { ReadStatus::Found, value->get<std::string>() };
}

bool FileCredentialStore::write(const std::string& text, const std::string& service, const std::string& account)
{
    PrivateJsonFileContents contents = readPrivateJsonFile(m_path);
    if (contents.status == Status::Unreadable) {
        consoleLog("Credential file " + m_path + " cannot be read: " + contents.problem);
        return false;
    }
    // A corrupt file contributes an empty object here, so its old contents are dropped by this
    // write.
    Json items = std::move(contents.object);
    // operator[] inserts null for an absent service, which is not an object and so is replaced
    // too. Every other pair is kept: writing "2" for a/y into {"a":{"x":"1"}} gives
    // {"a":{"x":"1","y":"2"}}.
    if (!items[service].is_object())
        items[service] = Json::object();
    items[service][account] = text;

    std::string problem;
    if (!writePrivateJsonFile(m_path, items, problem)) {
        consoleLog("Credential file " + m_path + " not written: " + problem);
        return false;
    }
    return true;
}

} // namespace webshell
