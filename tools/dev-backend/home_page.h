#pragma once

#include <string>

namespace webshell::devbackend {

// The demo front end's home page for one user (home.html, built in).
std::string homePage(const std::string& userId);

} // namespace webshell::devbackend
