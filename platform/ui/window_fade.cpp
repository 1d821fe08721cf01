#include "platform/ui/window_fade.h"

#include "platform/app/clock.h"
#include "platform/app/main_loop.h"
#include "platform/ui/timing_curve.h"

#include <algorithm>

namespace webshell {

namespace {

using namespace std::chrono_literals;

constexpr auto kFrameInterval = 16ms;

} // namespace

WindowFade::WindowFade(FadeCanvas& canvas, MainLoop& mainLoop, const Clock& clock)
    : m_canvas(canvas)
    , m_mainLoop(mainLoop)
    , m_clock(clock)
{
}

WindowFade::~WindowFade() = default;

void WindowFade::fadeOut(double durationSeconds, std::function<void(bool finished)> completion)
{
    const TimePoint now = m_clock.now();
    const auto duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(durationSeconds, 0.0)));
    m_picture = Picture { now, duration, m_canvas.currentFrame() };

    const TimePoint deadline = now + duration;
    const auto later = std::upper_bound(m_waiting.begin(), m_waiting.end(), deadline,
        [](TimePoint time, const WaitingCompletion& waiting) { return time < waiting.deadline; });
    m_waiting.insert(later, WaitingCompletion { deadline, std::move(completion) });
    scheduleWake(now);
}

void WindowFade::wake()
{
    m_nextWake.reset();
    const TimePoint now = m_clock.now();
    drawPicture(now);

    const auto firstLater = std::find_if(
        m_waiting.begin(), m_waiting.end(), [now](const WaitingCompletion& waiting) { return waiting.deadline > now; });
    std::vector<WaitingCompletion> due(std::make_move_iterator(m_waiting.begin()), std::make_move_iterator(firstLater));
    m_waiting.erase(m_waiting.begin(), firstLater);
    scheduleWake(now);

    // A completion may end the application, or ask for another fade; each
    // completion that the fade has outlived still runs.
    const LifetimeGuard::Token lifetime = m_lifetime.token();
    for (auto& waiting : due) {
        if (!lifetime.ownerAlive())
            return;
        // The fade of this request has taken its whole time, even when a
        // later request has started the picture again.
        waiting.completion(true);
    }
}

void WindowFade::drawPicture(TimePoint now)
{
    if (!m_picture)
        return;
    const Picture& picture = *m_picture;
    const double progress = picture.duration.count() > 0
        ? std::min(std::chrono::duration<double>(now - picture.start) / picture.duration, 1.0)
        : 1.0;
    const double remaining = 1 - easeInEaseOut(progress);
    m_canvas.drawFrame(FadeFrame {
        picture.from.opacity * remaining, picture.from.width * remaining, picture.from.height * remaining });
    if (progress >= 1)
        m_picture.reset();
}

void WindowFade::scheduleWake(TimePoint now)
{
    // A timer rather than the window's frame clock: a hidden or minimized
    // window gets no frames, and the completions must run all the same.
    std::optional<TimePoint> next;
    if (m_picture)
        next = now + kFrameInterval;
    if (!m_waiting.empty())
        next = next ? std::min(*next, m_waiting.front().deadline) : m_waiting.front().deadline;
    if (!next || (m_nextWake && *m_nextWake <= *next))
        return;

    m_nextWake = next;
    const auto delay = std::chrono::ceil<std::chrono::milliseconds>(std::max(*next - now, TimePoint::duration::zero()));
    m_mainLoop.postDelayed(delay, [this, lifetime = m_lifetime.token(), wakeAt = *next] {
        // A wake that an earlier one has replaced does nothing.
        if (lifetime.ownerAlive() && m_nextWake == wakeAt)
            wake();
    });
}

} // namespace webshell
