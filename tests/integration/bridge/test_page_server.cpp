/*
 * Runs a libsoup HTTP server on the IPv4 loopback, on a port the system picks, and answers each
 * request from two maps the test fills in. A redirect wins over a page on the same path, a page is
 * sent as UTF-8 HTML, and any other path gets 404. The constructor reads the chosen port back from
 * the server's URIs, and origin and otherOrigin build their strings from it.
 */
#include "tests/integration/bridge/test_page_server.h"

#include <stdexcept>

namespace webshell::testing {

TestPageServer::TestPageServer()
    : m_server(adoptGRef(soup_server_new(nullptr, nullptr)))
{
    soup_server_add_handler(m_server.get(), nullptr, handle, this, nullptr);
    GUniqueOutPtr<GError> error;
    // Port 0 leaves the choice of a free port to the system, so the real port has to be read back
    // below.
    if (!soup_server_listen_local(m_server.get(), 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error.outPtr()))
        throw std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + error->message);
    GSList* uris = soup_server_get_uris(m_server.get());
    m_port = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
}

std::string TestPageServer::origin() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string TestPageServer::otherOrigin() const
{
    return "http://localhost:" + std::to_string(m_port);
}

void TestPageServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data)
{
    auto* self = static_cast<TestPageServer*>(data);
    if (const auto redirect = self->m_redirects.find(path); redirect != self->m_redirects.end()) {
        soup_server_message_set_redirect(message, SOUP_STATUS_FOUND, redirect->second.c_str());
        return;
    }
    const auto page = self->m_pages.find(path);
    if (page == self->m_pages.end()) {
        soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
        return;
    }
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(
        message, "text/html; charset=utf-8", SOUP_MEMORY_COPY, page->second.data(), page->second.size());
}

} // namespace webshell::testing
