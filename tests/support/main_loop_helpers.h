#pragma once

#include <chrono>
#include <functional>

namespace webshell::testing {

// Runs the default main context until the condition, which may watch other
// threads, holds; false when the
// time-out passed first. The time-out only keeps a broken test from hanging.
bool runMainLoopUntil(
    const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace webshell::testing
