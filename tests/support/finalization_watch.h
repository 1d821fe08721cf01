#pragma once

#include <glib-object.h>

#include <memory>
#include <string>
#include <vector>

namespace webshell::testing {

// Objects that must be gone once a test has torn down what it built, as
// WebKit's own API tests check: each is watched through a weak pointer, which
// GLib clears when the object is finalized. Declared before what it watches,
// it is destroyed after it, and fails the test for every watched object still
// alive by then. The main loop runs a moment first, since a callback that is
// still queued (a cancelled script evaluation, say) may hold a last
// reference.
class FinalizationWatch {
public:
    FinalizationWatch() = default;
    ~FinalizationWatch();

    FinalizationWatch(const FinalizationWatch&) = delete;
    FinalizationWatch& operator=(const FinalizationWatch&) = delete;

    void watch(gpointer object);

private:
    struct Watched {
        gpointer object;
        std::string typeName;
    };
    // GLib keeps the address of each weak pointer: they must never move.
    std::vector<std::unique_ptr<Watched>> m_watched;
};

} // namespace webshell::testing
