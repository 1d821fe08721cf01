/*
 * Each new session gets default headers computed at that moment, so the user's languages and
 * machine details are read again per session.
 */
#include "platform/linux/http/soup_http_client.h"

#include "platform/linux/http/soup_http_session.h"

namespace webshell {

SoupHttpClient::SoupHttpClient(double displayScale)
    : m_displayScale(displayScale)
{
}

std::unique_ptr<HttpSession> SoupHttpClient::createSession()
{
    return std::make_unique<SoupHttpSession>(currentHttpDefaultHeaders(m_displayScale));
}

} // namespace webshell
