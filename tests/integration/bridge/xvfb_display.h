#pragma once

#include "platform/linux/glib_ref.h"

#include <gio/gio.h>

#include <string>

namespace webshell::testing {

// A private X server for the tests that show a web view. Started once and
// stopped when the object goes away; DISPLAY points at it meanwhile.
class XvfbDisplay {
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    // The error, or the empty text once the server runs.
    std::string start();

private:
    GRef<GSubprocess> m_server;
};

} // namespace webshell::testing
