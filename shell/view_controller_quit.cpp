#include "platform/app/application.h"
#include "platform/app/window.h"
#include "shell/view_controller.h"

namespace webshell {

namespace {

constexpr double kFadeOutSeconds = 1.0;

} // namespace

void ViewController::exitApplication()
{
    Application& application = m_env.application;
    // The application ends however the fade went: a fade cut short must not
    // leave a transparent window behind.
    auto endApplication = [&application](bool) { application.quit(0); };
    Window* window = m_env.window ? m_env.window() : nullptr;
    if (!window) {
        endApplication(true);
        return;
    }
    window->fadeOut(kFadeOutSeconds, std::move(endApplication));
}

} // namespace webshell
