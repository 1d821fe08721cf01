#pragma once

#include "platform/json/json.h"

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace webshell {

struct HttpError {
    std::string description;
};

// A request body that the caller has built to the byte (a multipart form, for
// one); it is sent whole with a Content-Length, never chunked.
struct HttpBody {
    std::string contentType;
    std::string bytes;
};

// A session of the HTTP client. Answers are decoded as JSON by the rules of
// http_answer.h. Exactly one of the two handlers runs per request, on the
// main loop.
class HttpSession {
public:
    using Success = std::function<void(const OptionalJson& answer)>;
    using Failure = std::function<void(const HttpError& error)>;

    virtual ~HttpSession() = default;

    virtual void setTimeoutInterval(std::chrono::seconds timeout) = 0;
    virtual void setAcceptableContentTypes(std::set<std::string> contentTypes) = 0;

    virtual void GET(const std::string& url, Success success, Failure failure) = 0;
    virtual void POST(const std::string& url, HttpBody body, Success success, Failure failure) = 0;
};

} // namespace webshell
