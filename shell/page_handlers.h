#pragma once

#include "platform/json/json.h"
#include "shell/bridge/page_bridge.h"

#include <array>
#include <string>

namespace webshell {

class Application;
class PhotoUpload;
class QuitSequence;
class Sharing;

// The native handlers that the page may call. Each echoes its data to the
// console first; all but "isInstalled" then answer the page with the very
// data they received before they act, so that the answer is on its way
// whatever the action then does.
class PageHandlers final {
public:
    using Handler = void (PageHandlers::*)(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    struct Entry {
        const char* name;
        Handler handler;
    };

    PageHandlers(Application& application, PhotoUpload& photos, Sharing& sharing, QuitSequence& quit);

    PageHandlers(const PageHandlers&) = delete;
    PageHandlers& operator=(const PageHandlers&) = delete;

    // The handlers in the order of their registration.
    static const std::array<Entry, 7> kHandlers;

    // The bridge calls the handlers for as long as this exists.
    void registerOn(PageBridge& bridge);

    void openUrl(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    void addCamera(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    void openPicLibrary(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    void copyString(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    // Answers with its finding instead of an echo.
    void isInstalled(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    void UMShareWithMode(const OptionalJson& data, const PageBridge::ResponseCallback& respond);
    void exitApplication(const OptionalJson& data, const PageBridge::ResponseCallback& respond);

private:
    Application& m_application;
    PhotoUpload& m_photos;
    Sharing& m_sharing;
    QuitSequence& m_quit;
};

// The URL whose openability "isInstalled" tests, made of the request
// object's `urlScheme` and `bundleName`.
std::string installedTestURL(const Json& request);

} // namespace webshell
