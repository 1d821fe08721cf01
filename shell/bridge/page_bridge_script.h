#pragma once

#include <string_view>

namespace webshell {

// The bridge script that the page receives at its bridge-loaded signal,
// built into the binary from page_bridge.js.
std::string_view pageBridgeScript();

} // namespace webshell
