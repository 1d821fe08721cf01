#include "platform/app/application.h"
#include "shell/bridge/page_bridge.h"
#include "shell/page_handlers.h"
#include "shell/view_controller.h"

namespace webshell {

void ViewController::registerPageHandlers()
{
    // The bridge owns the handlers and the screen lives as long as the
    // bridge, so the handlers may hold the screen.
    webshell::registerPageHandlers(
        [this](const std::string& name, PageBridge::Handler handler) {
            _bridge->registerHandler(name, std::move(handler));
        },
        m_env.application,
        PageHandlerScreen {
            [this] { addCamera(); },
            [this] { openPicLibrary(); },
            [this](const std::string& text) { copyString(text); },
            [this](const OptionalJson& data) { m_sharing.shareWithRequestData(data); },
            [this] { m_quit.exitApplication(); },
        });
}

void ViewController::copyString(const std::string& text)
{
    m_env.application.setPasteboardString(text);
}

} // namespace webshell
