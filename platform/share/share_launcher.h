#pragma once

#include "platform/images/image.h"

#include <functional>
#include <optional>
#include <string>

namespace webshell {

// What the aggregator needs of the desktop to reach the targets' applications.
class ShareLauncher {
public:
    virtual ~ShareLauncher() = default;

    // Whether an installed application opens URLs of the scheme.
    virtual bool isSchemeHandled(const std::string& scheme) const = 0;
    // Whether URLs of the scheme come back to this application.
    virtual bool isOwnScheme(const std::string& scheme) const = 0;
    // Keeps the picture, scaled down to fit maxSide, in a file that only this
    // user can read, and gives its path; nothing when it cannot be written.
    virtual std::optional<std::string> storePicture(const Image& picture, int maxSide, const std::string& name) = 0;
    // Opens the URL with the application of its scheme. `done` runs later on
    // the main loop with whether the application was started, unless the
    // launcher has been destroyed meanwhile.
    virtual void launch(const std::string& url, std::function<void(bool launched)> done) = 0;
};

} // namespace webshell
