#pragma once

#include <chrono>
#include <functional>

namespace webshell {

// The one main thread. Work done on other threads reaches the shell only
// through post(); post() may be called from any thread.
class MainLoop {
public:
    virtual ~MainLoop() = default;

    virtual void post(std::function<void()> task) = 0;
    virtual void postDelayed(std::chrono::milliseconds delay, std::function<void()> task) = 0;
};

} // namespace webshell
