/*
 * Loads and saves one JSON object per file. Read failures are sorted into statuses that let a
 * caller tell a missing file from a damaged or unreadable one.
 */
#include "platform/linux/storage/private_json_file.h"

#include "platform/linux/glib_ref.h"

#include <glib/gstdio.h>

#include <cerrno>

namespace webshell {

PrivateJsonFileContents readPrivateJsonFile(const std::string& path)
{
    PrivateJsonFileContents contents;
    GUniqueOutPtr<char> text;
    gsize length = 0;
    GUniqueOutPtr<GError> error;
    if (!g_file_get_contents(path.c_str(), &text.outPtr(), &length, &error.outPtr())) {
        // No file leaves the default contents: status Missing with an empty object.
        if (g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT))
            return contents;
        contents.status = PrivateJsonFileContents::Status::Unreadable;
        contents.problem = error->message;
        return contents;
    }
    Json value = Json::parse(std::string_view(text.get(), length), nullptr, /*allow_exceptions=*/false);
    // A parse error and valid JSON that is not an object, such as [] or 3, are both Corrupt.
    if (value.is_discarded() || !value.is_object()) {
        contents.status = PrivateJsonFileContents::Status::Corrupt;
        contents.problem = "not a JSON object (truncated or damaged)";
        return contents;
    }
    contents.status = PrivateJsonFileContents::Status::Read;
    contents.object = std::move(value);
    return contents;
}

bool writePrivateJsonFile(const std::string& path, const Json& object, std::string& problem)
{
    std::string text;
    try {
        // Serializing throws on strings that are not valid UTF-8. The two-space indent and
        // trailing newline keep the file readable.
        text = object.dump(2) + "\n";
    } catch (const Json::exception&) {
        problem = "a value is not valid UTF-8";
        return false;
    }

    GUnique<char> folder(g_path_get_dirname(path.c_str()));
    // chmod also tightens a folder that already existed with a wider mode. It covers only the last
    // folder, not its parents.
    if (g_mkdir_with_parents(folder.get(), 0700) != 0 || g_chmod(folder.get(), 0700) != 0) {
        problem = std::string("cannot create its folder: ") + g_strerror(errno);
        return false;
    }
    GUniqueOutPtr<GError> error;
    if (!g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
            G_FILE_SET_CONTENTS_CONSISTENT, 0600, &error.outPtr())) {
        problem = error->message;
        return false;
    }
    return true;
}

} // namespace webshell
