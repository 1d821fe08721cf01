#pragma once

#include "platform/app/application.h"
#include "platform/linux/glib_ref.h"

#include <gio/gio.h>

#include <optional>
#include <string>

namespace webshell {

// The application services on GIO and GDK: URLs are opened by the desktop's
// default handlers (those of local content excepted, see URLOpening), the
// pasteboard is the display's clipboard, and the badge is published as a
// launcher entry on the session bus.
class LinuxApplication final : public Application {
public:
    // The application supplies the desktop id ("<application id>.desktop")
    // and, once registered, the session bus connection.
    explicit LinuxApplication(GApplication* application);

    bool formsURL(const std::string& text) const override;
    void openURL(const std::string& url) override;
    bool canOpenURL(const std::string& url) const override;
    void setApplicationIconBadgeNumber(int number) override;
    void setPasteboardString(const std::string& text) override;
    void quit(int exitStatus) override;

    // The status that quit() asked for, if it was called.
    std::optional<int> requestedExitStatus() const { return m_requestedExitStatus; }

private:
    GRef<GApplication> m_application;
    std::optional<int> m_requestedExitStatus;
};

} // namespace webshell
