#pragma once

#include <optional>
#include <string>
#include <vector>

namespace webshell {

// The shell's own folders: "webshell" in the user's configuration, data and
// cache folders. WebKit keeps its data and cache in the last two, and ends
// the process when it cannot create them.
struct ApplicationFolders {
    std::string config;
    std::string data;
    std::string cache;

    std::vector<std::string> all() const { return { config, data, cache }; }
};
ApplicationFolders applicationFolders();

// Makes the folder, and any missing folder above it, readable by the user
// alone (0700); a folder that is already there keeps what it holds but loses
// group and other access, as it may hold records that name the user. Returns
// the problem, in one line that names the path, when the folder cannot be a
// private folder.
std::optional<std::string> preparePrivateFolder(const std::string& path);

} // namespace webshell
