#pragma once

#include "platform/http/http_session.h"
#include <memory>

namespace webshell {

class HttpClient {
public:
    virtual ~HttpClient() = default;

    // A session with no base URL and the default configuration; its default
    // headers are computed now, once.
    virtual std::unique_ptr<HttpSession> createSession() = 0;
};

} // namespace webshell
