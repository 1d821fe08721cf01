#pragma once

#include <functional>

namespace webshell {

// The application's one window.
class Window {
public:
    virtual ~Window() = default;

    // Fades the window to transparent over the duration while shrinking it,
    // then runs the completion with whether the animation ran to its end.
    virtual void fadeOut(double durationSeconds, std::function<void(bool finished)> completion) = 0;
};

} // namespace webshell
