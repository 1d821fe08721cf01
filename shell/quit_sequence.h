#pragma once

#include <functional>

namespace webshell {

class Application;
class Window;

// Ends the application the way the page asks to: the window fades out, then
// the process exits.
class QuitSequence final {
public:
    // The window is asked for at each quit: the application delegate may not
    // have one yet when the screen is built.
    QuitSequence(Application& application, std::function<Window*()> window);

    void exitApplication();

private:
    Application& m_application;
    std::function<Window*()> m_window;
};

} // namespace webshell
