#pragma once

#include <chrono>

namespace webshell {

// The time that the main loop's timers follow.
class Clock {
public:
    virtual ~Clock() = default;

    virtual std::chrono::steady_clock::time_point now() const = 0;
};

// The system's monotonic clock, the one GLib's timers run by.
class SteadyClock final : public Clock {
public:
    std::chrono::steady_clock::time_point now() const override { return std::chrono::steady_clock::now(); }
};

} // namespace webshell
