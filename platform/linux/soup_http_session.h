#pragma once

#include "platform/http_answer.h"
#include "platform/http_session.h"
#include "platform/linux/glib_ref.h"
#include "platform/linux/http_default_headers.h"

#include <libsoup/soup.h>

#include <memory>
#include <optional>
#include <unordered_set>

namespace webshell {

// An HTTP session on libsoup. Requests are sent and answers read on the main
// loop; answers are decoded on a worker thread and handed back to the main
// loop. Destroying the session cancels the requests in flight: none of their
// handlers runs.
class SoupHttpSession final : public HttpSession {
public:
    // The most of an answer's body, counted after its content coding is
    // undone, that is read; a longer answer fails the request.
    static constexpr std::size_t kLargestAnswerBytes = 4 * 1024 * 1024;

    explicit SoupHttpSession(HttpDefaultHeaders defaultHeaders);
    ~SoupHttpSession() override;

    SoupHttpSession(const SoupHttpSession&) = delete;
    SoupHttpSession& operator=(const SoupHttpSession&) = delete;

    void setTimeoutInterval(std::chrono::seconds timeout) override;
    void setAcceptableContentTypes(std::set<std::string> contentTypes) override;

    void GET(const std::string& url, Success success, Failure failure) override;
    void POST(const std::string& url, HttpBody body, Success success, Failure failure) override;

private:
    struct Request;

    void send(
        const char* method, const std::string& url, std::optional<HttpBody> body, Success success, Failure failure);
    static void didSendRequest(GObject* source, GAsyncResult* result, gpointer userData);
    static void readAnswer(std::unique_ptr<Request> request);
    static void didReadAnswer(GObject* source, GAsyncResult* result, gpointer userData);
    static void decodeAnswer(std::unique_ptr<Request> request);
    static void deliverLater(std::unique_ptr<Request> request, HttpAnswerOutcome outcome);
    static void didDecodeAnswer(GObject* source, GAsyncResult* result, gpointer userData);

    GRef<SoupSession> m_session;
    const HttpDefaultHeaders m_defaultHeaders;
    std::set<std::string> m_acceptableContentTypes;
    std::unordered_set<Request*> m_requestsInFlight;
};

} // namespace webshell
