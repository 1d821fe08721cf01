/*
 * Keeps every preference in memory as one JSON object, loaded once by the constructor, and
 * rewrites the whole file after each setObject.
 */
#include "platform/linux/storage/file_preferences.h"

#include "platform/app/console.h"
#include "platform/linux/app/application_folders.h"
#include "platform/linux/storage/private_json_file.h"

#include <glib.h>

namespace webshell {

FilePreferences::FilePreferences(std::string path)
    : m_path(std::move(path))
{
    // A missing file gives an empty object without a log line. A corrupt or unreadable file is
    // logged and also gives an empty object, so the next setObject replaces the file with only the
    // keys set since.
    PrivateJsonFileContents contents = readPrivateJsonFile(m_path);
    if (contents.status == PrivateJsonFileContents::Status::Corrupt
        || contents.status == PrivateJsonFileContents::Status::Unreadable)
        consoleLog("Preferences file " + m_path + " ignored: " + contents.problem);
    m_values = std::move(contents.object);
}

std::string FilePreferences::defaultPath()
{
    return applicationFolders().config + "/preferences.json";
}

OptionalJson FilePreferences::objectForKey(const std::string& key) const
{
    auto value = m_values.find(key);
    if (value == m_values.end())
        return std::nullopt;
    return *value;
}

void FilePreferences::setObject(const Json& value, const std::string& key)
{
    m_values[key] = value;
    std::string problem;
    if (!writePrivateJsonFile(m_path, m_values, problem))
        consoleLog("Preferences file " + m_path + " not written: " + problem);
}

} // namespace webshell
