#pragma once

#include <string>

namespace webshell {

// The two headers that every request of a session carries.
struct HttpDefaultHeaders {
    std::string acceptLanguage;
    std::string userAgent;
};

// Computes both from the user's languages and this machine: its model, its
// system's name and version, and the display scale given.
HttpDefaultHeaders currentHttpDefaultHeaders(double displayScale);

// Transliterates characters outside ASCII where GLib knows how ("é" to "e")
// and removes the rest.
std::string foldToASCII(const std::string& utf8Text);

} // namespace webshell
