/*
 * Checks at destruction that every watched GObject has been finalized.
 */
#include "tests/support/finalization_watch.h"

#include "tests/support/main_loop_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace webshell::testing {

FinalizationWatch::~FinalizationWatch()
{
    // Gives queued callbacks up to ten seconds of main-loop time to drop their references,
    // returning early once every pointer has been cleared.
    runMainLoopUntil(
        [this] {
            return std::all_of(
                m_watched.begin(), m_watched.end(), [](const auto& watched) { return !watched->object; });
        },
        std::chrono::seconds(10));
    for (const auto& watched : m_watched) {
        if (!watched->object)
            continue;
        ADD_FAILURE() << "a " << watched->typeName << " outlived the test, with "
                      << G_OBJECT(watched->object)->ref_count << " references left";
        // Removes the weak pointer so GLib does not write into a Watched after m_watched frees it.
        g_object_remove_weak_pointer(G_OBJECT(watched->object), &watched->object);
    }
}

void FinalizationWatch::watch(gpointer object)
{
    m_watched.push_back(std::make_unique<Watched>(Watched { object, G_OBJECT_TYPE_NAME(object) }));
    g_object_add_weak_pointer(G_OBJECT(object), &m_watched.back()->object);
}

} // namespace webshell::testing
