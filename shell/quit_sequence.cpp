#include "shell/quit_sequence.h"

#include "platform/app/application.h"
#include "platform/app/window.h"

namespace webshell {

namespace {

constexpr double kFadeOutSeconds = 1.0;

} // namespace

QuitSequence::QuitSequence(Application& application, std::function<Window*()> window)
    : m_application(application)
    , m_window(std::move(window))
{
}

void QuitSequence::exitApplication()
{
    Application& application = m_application;
    // The application ends however the fade went: a fade cut short must not
    // leave a transparent window behind.
    auto endApplication = [&application](bool) { application.quit(0); };
    Window* window = m_window ? m_window() : nullptr;
    if (!window) {
        endApplication(true);
        return;
    }
    window->fadeOut(kFadeOutSeconds, std::move(endApplication));
}

} // namespace webshell
