#pragma once

#include "platform/http/http_client.h"
#include "platform/http/http_session.h"

#include <memory>
#include <string>
#include <vector>

namespace webshell::testing {

// Requests wait until the test answers them with succeed() or fail().
class FakeHttpSession final : public HttpSession {
public:
    struct Request {
        std::string method;
        std::string url;
        HttpBody body;
        Success success;
        Failure failure;
    };

    void setTimeoutInterval(std::chrono::seconds value) override { timeout = value; }
    void setAcceptableContentTypes(std::set<std::string> types) override { acceptableContentTypes = std::move(types); }
    void GET(const std::string& url, Success success, Failure failure) override
    {
        requests.push_back({ "GET", url, {}, std::move(success), std::move(failure) });
    }
    void POST(const std::string& url, HttpBody body, Success success, Failure failure) override
    {
        requests.push_back({ "POST", url, std::move(body), std::move(success), std::move(failure) });
    }

    void succeed(std::size_t index, const OptionalJson& answer) { requests.at(index).success(answer); }
    void fail(std::size_t index, const std::string& description = "failed")
    {
        requests.at(index).failure(HttpError { description });
    }

    std::chrono::seconds timeout { 0 };
    std::set<std::string> acceptableContentTypes;
    std::vector<Request> requests;
};

class FakeHttpClient final : public HttpClient {
public:
    std::unique_ptr<HttpSession> createSession() override
    {
        auto session = std::make_unique<FakeHttpSession>();
        lastSession = session.get();
        return session;
    }

    FakeHttpSession* lastSession = nullptr;
};

} // namespace webshell::testing
