#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/app/window.h"

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace webshell {

class Clock;
class MainLoop;

// What a fade changes of a window.
struct FadeFrame {
    double opacity = 1;
    double width = 0;
    double height = 0;

    bool operator==(const FadeFrame&) const = default;
};

// The window as a fade draws it.
class FadeCanvas {
public:
    virtual ~FadeCanvas() = default;

    virtual FadeFrame currentFrame() const = 0;
    virtual void drawFrame(const FadeFrame& frame) = 0;
};

// A window's fade-out on the main loop: the window goes to transparent with
// ease-in-ease-out timing while it shrinks to nothing. A fade asked for while
// one runs starts the picture again from where the window is, but every
// completion runs at its own request's deadline (its start plus its
// duration), so that later requests never put an earlier completion off.
// Completions still waiting when the fade is destroyed are not run.
class WindowFade final : public Window {
public:
    WindowFade(FadeCanvas& canvas, MainLoop& mainLoop, const Clock& clock);
    ~WindowFade() override;

    WindowFade(const WindowFade&) = delete;
    WindowFade& operator=(const WindowFade&) = delete;

    void fadeOut(double durationSeconds, std::function<void(bool finished)> completion) override;

private:
    using TimePoint = std::chrono::steady_clock::time_point;

    struct Picture {
        TimePoint start;
        std::chrono::steady_clock::duration duration {};
        FadeFrame from;
    };
    struct WaitingCompletion {
        TimePoint deadline;
        std::function<void(bool)> completion;
    };

    void wake();
    void drawPicture(TimePoint now);
    void scheduleWake(TimePoint now);

    FadeCanvas& m_canvas;
    MainLoop& m_mainLoop;
    const Clock& m_clock;
    std::optional<Picture> m_picture;
    // In the order of their deadlines.
    std::vector<WaitingCompletion> m_waiting;
    std::optional<TimePoint> m_nextWake;
    // Wakes already posted to the main loop find no fade once it is gone.
    LifetimeGuard m_lifetime;
};

} // namespace webshell
