#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/share/share_launcher.h"

#include <gio/gio.h>

#include <string>

namespace webshell {

// Reaches the targets' applications through the desktop's URL scheme
// handlers (GIO), and keeps share pictures in the user's cache.
class GioShareLauncher final : public ShareLauncher {
public:
    // desktopEntryId names this application's desktop entry, e.g.
    // "webshell.desktop"; callback schemes count as this application's own
    // when that entry is their handler.
    explicit GioShareLauncher(std::string desktopEntryId);
    ~GioShareLauncher() override;

    GioShareLauncher(const GioShareLauncher&) = delete;
    GioShareLauncher& operator=(const GioShareLauncher&) = delete;

    bool isSchemeHandled(const std::string& scheme) const override;
    bool isOwnScheme(const std::string& scheme) const override;
    std::optional<std::string> storePicture(const Image& picture, int maxSide, const std::string& name) override;
    void launch(const std::string& url, std::function<void(bool launched)> done) override;

private:
    std::string m_desktopEntryId;
    // Cancelled when the launcher goes, so that no late launch result reaches
    // an aggregator that no longer exists.
    GRef<GCancellable> m_cancellable;
};

} // namespace webshell
