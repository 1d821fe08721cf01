#pragma once

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace webshell::fuzz {

// Stops the run when a property of the code under test does not hold, so that
// libFuzzer keeps the input as a crash artifact.
inline void require(bool holds, std::string_view property)
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz property violated: %.*s\n", static_cast<int>(property.size()), property.data());
    std::abort();
}

} // namespace webshell::fuzz
