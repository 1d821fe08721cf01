#pragma once

#include "platform/http/http_client.h"
#include "platform/http/http_session.h"

namespace webshell {

// Makes libsoup sessions whose User-Agent names the given display scale.
class SoupHttpClient final : public HttpClient {
public:
    explicit SoupHttpClient(double displayScale = 1);

    std::unique_ptr<HttpSession> createSession() override;

private:
    double m_displayScale;
};

} // namespace webshell
