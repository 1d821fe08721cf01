#pragma once

#include "platform/linux/glib_ref.h"
#include "platform/web_origin.h"

#include <libsoup/soup.h>

#include <map>
#include <string>

namespace webshell::testing {

// Serves the tests' pages over HTTP on 127.0.0.1, in this process's main
// loop. The same pages answer under "localhost" too, which is another origin.
class TestPageServer {
public:
    TestPageServer();
    TestPageServer(const TestPageServer&) = delete;
    TestPageServer& operator=(const TestPageServer&) = delete;

    void addPage(const std::string& path, std::string html) { m_pages[path] = std::move(html); }
    // Answers the path with a redirect to the URL.
    void addRedirect(const std::string& path, std::string url) { m_redirects[path] = std::move(url); }

    // "http://127.0.0.1:<port>".
    std::string origin() const;
    WebOrigin webOrigin() const { return WebOrigin { "http", "127.0.0.1", static_cast<int>(m_port) }; }
    // The same server under a name that makes another origin.
    std::string otherOrigin() const;

private:
    static void handle(SoupServer*, SoupServerMessage*, const char* path, GHashTable*, gpointer);

    GRef<SoupServer> m_server;
    unsigned m_port = 0;
    std::map<std::string, std::string> m_pages;
    std::map<std::string, std::string> m_redirects;
};

} // namespace webshell::testing
