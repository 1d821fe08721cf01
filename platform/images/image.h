#pragma once

#include <cstdint>
#include <vector>

namespace webshell {

// A decoded picture: 8-bit RGB, rows top to bottom, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;
};

} // namespace webshell
