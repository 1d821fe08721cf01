#pragma once

#include <string>

namespace webshell::testing {

// Writes a PNG picture of three upright stripes, red, green and blue, 30
// pixels each, to the path; false when it could not be written.
bool writeStripesPicture(const std::string& path);

} // namespace webshell::testing
