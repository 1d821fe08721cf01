#pragma once

#include "platform/json/json.h"
#include "shell/bridge/page_bridge.h"

#include <functional>
#include <optional>
#include <string>

namespace webshell {

class Application;

// The screen operations to which the page handlers hand over.
struct PageHandlerScreen {
    std::function<void()> addCamera;
    std::function<void()> openPicLibrary;
    std::function<void(const std::string& text)> copyString;
    std::function<void(const OptionalJson& data)> shareWithRequestData;
    std::function<void()> exitApplication;
};

using RegisterPageHandler = std::function<void(const std::string& handlerName, PageBridge::Handler handler)>;

// Registers the native handlers that the page may call, in this order:
// "openUrl", "addCamera", "openPicLibrary", "copyString", "isInstalled",
// "UMShareWithMode", "exitApplication".
void registerPageHandlers(
    const RegisterPageHandler& registerHandler, Application& application, PageHandlerScreen screen);

// The URL whose openability "isInstalled" tests, made of the request
// object's `urlScheme` and `bundleName`.
std::string installedTestURL(const Json& request);

} // namespace webshell
