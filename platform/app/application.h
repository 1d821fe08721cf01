#pragma once

#include <functional>
#include <string>

namespace webshell {

// The shared application object's services that the shell uses.
class Application {
public:
    virtual ~Application() = default;

    // Whether the text forms a URL: an absolute URI (RFC 3986).
    virtual bool formsURL(const std::string& text) const = 0;
    // Asks the system to open the URL in the application that takes it; the
    // outcome is not reported. URLs of local content are not opened.
    virtual void openURL(const std::string& url) = 0;
    // Whether an installed application, or the system, opens the URL.
    virtual bool canOpenURL(const std::string& url) const = 0;
    virtual void setApplicationIconBadgeNumber(int number) = 0;
    // The general pasteboard's string.
    virtual void setPasteboardString(const std::string& text) = 0;
    // Ends the application with the exit status: the main loop stops, the
    // application is torn down in order, and then the process ends. Returns
    // at once.
    virtual void quit(int exitStatus) = 0;
};

} // namespace webshell
