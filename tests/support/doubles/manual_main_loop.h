#pragma once

#include "platform/app/clock.h"
#include "platform/app/main_loop.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace webshell::testing {

// A main loop with a clock of its own that moves only when the test advances
// it. Tasks run in the order of their due times (of their posting among
// equals), each with the clock at its due time. The clock starts at 0.
class ManualMainLoop final : public MainLoop, public Clock {
public:
    void post(std::function<void()> task) override { postDelayed(std::chrono::milliseconds(0), std::move(task)); }
    void postDelayed(std::chrono::milliseconds delay, std::function<void()> task) override
    {
        m_tasks.push_back({ m_now + delay, m_nextOrder++, std::move(task) });
    }
    std::chrono::steady_clock::time_point now() const override { return m_now; }

    std::chrono::milliseconds elapsed() const
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(m_now.time_since_epoch());
    }

    // Runs every task that falls due up to the time, tasks that those post
    // included, and leaves the clock there.
    void advanceTo(std::chrono::milliseconds time)
    {
        const std::chrono::steady_clock::time_point end(time);
        for (;;) {
            const auto next = std::min_element(m_tasks.begin(), m_tasks.end(),
                [](const Task& a, const Task& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
            if (next == m_tasks.end() || next->due > end)
                break;
            m_now = std::max(m_now, next->due);
            auto run = std::move(next->run);
            m_tasks.erase(next);
            run();
        }
        m_now = std::max(m_now, end);
    }

private:
    struct Task {
        std::chrono::steady_clock::time_point due;
        std::uint64_t order = 0;
        std::function<void()> run;
    };

    std::chrono::steady_clock::time_point m_now {};
    std::uint64_t m_nextOrder = 0;
    std::vector<Task> m_tasks;
};

} // namespace webshell::testing
