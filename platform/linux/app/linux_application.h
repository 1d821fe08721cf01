#pragma once

#include "platform/app/application.h"
#include "platform/linux/glib_ref.h"

#include <gio/gio.h>

#include <string>

namespace webshell {

// The application services on GIO and GDK: URLs are opened by the desktop's
// default handlers, the pasteboard is the display's clipboard, and the badge
// is published as a launcher entry on the session bus.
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
    void exitProcess(int status) override;

private:
    GRef<GApplication> m_application;
};

} // namespace webshell
