#include "tests/support/main_loop_helpers.h"

#include <glib.h>

namespace webshell::testing {

bool runMainLoopUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    bool expired = false;
    const guint timer = g_timeout_add_full(
        G_PRIORITY_DEFAULT, static_cast<guint>(timeout.count()),
        [](gpointer flag) {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &expired, nullptr);
    // The condition may depend on other threads, which do not wake the main
    // context: look again every few milliseconds.
    const guint poll = g_timeout_add(
        10, [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
    while (!condition() && !expired)
        g_main_context_iteration(nullptr, TRUE);
    g_source_remove(poll);
    if (!expired)
        g_source_remove(timer);
    return condition();
}

} // namespace webshell::testing
