#pragma once

#include "platform/storage/preferences.h"

#include <string>

namespace webshell {

// The application's preferences in one JSON file. Values keep their JSON
// type. A damaged file is reported once and replaced by the next write.
class FilePreferences final : public Preferences {
public:
    explicit FilePreferences(std::string path = defaultPath());

    // $XDG_CONFIG_HOME/webshell/preferences.json
    static std::string defaultPath();

    OptionalJson objectForKey(const std::string& key) const override;
    void setObject(const Json& value, const std::string& key) override;

private:
    std::string m_path;
    Json m_values;
};

} // namespace webshell
