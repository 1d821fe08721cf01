#pragma once

#include <string>

namespace webshell::testing {

// Writes a white PNG of any size, one bit per pixel, a row at a time: a file
// of a few kilobytes for a picture that a decoder must hold in gigabytes.
bool writeWhitePNG(const std::string& path, int width, int height);

} // namespace webshell::testing
