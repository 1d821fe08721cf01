#include "platform/linux/soup_http_session.h"

#include "platform/http_answer.h"

#include <gio/gio.h>

#include <memory>
#include <optional>

namespace webshell {

namespace {

// The client's own defaults, until the owner sets others.
constexpr guint kDefaultTimeoutSeconds = 60;
const std::set<std::string> kDefaultContentTypes { "application/json", "text/json", "text/javascript" };

// What the worker thread needs to decode one answer; it touches nothing else.
struct DecodeInput {
    int statusCode = 0;
    std::optional<std::string> contentType;
    GUnique<GBytes> body;
    std::set<std::string> acceptedContentTypes;
};

void deleteDecodeInput(gpointer data)
{
    delete static_cast<DecodeInput*>(data);
}

void deleteOutcome(gpointer data)
{
    delete static_cast<HttpAnswerOutcome*>(data);
}

void decodeInThread(GTask* task, gpointer, gpointer taskData, GCancellable*)
{
    const auto* input = static_cast<const DecodeInput*>(taskData);
    gsize size = 0;
    const auto* bytes = static_cast<const char*>(g_bytes_get_data(input->body.get(), &size));
    auto* outcome = new HttpAnswerOutcome(decodeHttpAnswer(input->statusCode, input->contentType,
        std::string_view(bytes ? bytes : "", size), input->acceptedContentTypes));
    g_task_return_pointer(task, outcome, deleteOutcome);
}

} // namespace

// One request from its start until its handler has run. It is owned by the
// asynchronous operation under way; the session only knows it while it can
// still deliver, and forgets it (session = nullptr) when it goes away.
struct SoupHttpSession::Request {
    SoupHttpSession* session = nullptr;
    GRef<GCancellable> cancellable;
    GRef<SoupMessage> message;
    std::set<std::string> acceptedContentTypes;
    Success success;
    Failure failure;
};

SoupHttpSession::SoupHttpSession(HttpDefaultHeaders defaultHeaders)
    : m_session(adoptGRef(soup_session_new()))
    , m_defaultHeaders(std::move(defaultHeaders))
    , m_acceptableContentTypes(kDefaultContentTypes)
{
    setTimeoutInterval(std::chrono::seconds(kDefaultTimeoutSeconds));
}

SoupHttpSession::~SoupHttpSession()
{
    for (Request* request : m_requestsInFlight) {
        request->session = nullptr;
        g_cancellable_cancel(request->cancellable.get());
    }
}

void SoupHttpSession::setTimeoutInterval(std::chrono::seconds timeout)
{
    // libsoup applies it to every socket operation: connecting, sending, and
    // each wait for more of the answer. A request fails once it has made no
    // progress for that long.
    g_object_set(m_session.get(), "timeout", static_cast<guint>(timeout.count()), nullptr);
}

void SoupHttpSession::setAcceptableContentTypes(std::set<std::string> contentTypes)
{
    m_acceptableContentTypes = std::move(contentTypes);
}

void SoupHttpSession::GET(const std::string& url, Success success, Failure failure)
{
    send(SOUP_METHOD_GET, url, nullptr, std::move(success), std::move(failure));
}

void SoupHttpSession::POST(const std::string& url, HttpBody body, Success success, Failure failure)
{
    send(SOUP_METHOD_POST, url, &body, std::move(success), std::move(failure));
}

void SoupHttpSession::send(
    const char* method, const std::string& url, const HttpBody* body, Success success, Failure failure)
{
    auto request = std::make_unique<Request>();
    request->session = this;
    request->cancellable = adoptGRef(g_cancellable_new());
    request->message = adoptGRef(soup_message_new(method, url.c_str()));
    request->acceptedContentTypes = m_acceptableContentTypes;
    request->success = std::move(success);
    request->failure = std::move(failure);
    m_requestsInFlight.insert(request.get());

    if (!request->message) {
        // The handler still runs later, never inside this call.
        GCancellable* cancellable = request->cancellable.get();
        auto task = adoptGRef(g_task_new(nullptr, cancellable, didDecodeAnswer, request.release()));
        g_task_return_pointer(
            task.get(), new HttpAnswerOutcome(HttpAnswerFailure { "unsupported URL" }), deleteOutcome);
        return;
    }

    SoupMessageHeaders* headers = soup_message_get_request_headers(request->message.get());
    soup_message_headers_replace(headers, "Accept-Language", m_defaultHeaders.acceptLanguage.c_str());
    soup_message_headers_replace(headers, "User-Agent", m_defaultHeaders.userAgent.c_str());
    if (body) {
        // Bytes of a known length go out with a Content-Length, never chunked.
        GUnique<GBytes> bytes(g_bytes_new(body->bytes.data(), body->bytes.size()));
        soup_message_set_request_body_from_bytes(request->message.get(), body->contentType.c_str(), bytes.get());
    }

    SoupMessage* message = request->message.get();
    GCancellable* cancellable = request->cancellable.get();
    soup_session_send_and_read_async(
        m_session.get(), message, G_PRIORITY_DEFAULT, cancellable, didReceiveAnswer, request.release());
}

void SoupHttpSession::didReceiveAnswer(GObject* source, GAsyncResult* result, gpointer userData)
{
    std::unique_ptr<Request> request(static_cast<Request*>(userData));
    GUniqueOutPtr<GError> error;
    GUnique<GBytes> body(soup_session_send_and_read_finish(SOUP_SESSION(source), result, &error.outPtr()));
    if (!request->session)
        return;

    GCancellable* cancellable = request->cancellable.get();
    SoupMessage* message = request->message.get();
    if (!body) {
        const std::string reason = error ? error->message : "the request failed";
        auto task = adoptGRef(g_task_new(nullptr, cancellable, didDecodeAnswer, request.release()));
        g_task_return_pointer(task.get(), new HttpAnswerOutcome(HttpAnswerFailure { reason }), deleteOutcome);
        return;
    }

    auto input = std::make_unique<DecodeInput>();
    input->statusCode = static_cast<int>(soup_message_get_status(message));
    if (const char* type = soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Type"))
        input->contentType = type;
    input->body = std::move(body);
    input->acceptedContentTypes = request->acceptedContentTypes;

    auto task = adoptGRef(g_task_new(nullptr, cancellable, didDecodeAnswer, request.release()));
    g_task_set_task_data(task.get(), input.release(), deleteDecodeInput);
    g_task_run_in_thread(task.get(), decodeInThread);
}

void SoupHttpSession::didDecodeAnswer(GObject*, GAsyncResult* result, gpointer userData)
{
    std::unique_ptr<Request> request(static_cast<Request*>(userData));
    GUniqueOutPtr<GError> error;
    std::unique_ptr<HttpAnswerOutcome> outcome(
        static_cast<HttpAnswerOutcome*>(g_task_propagate_pointer(G_TASK(result), &error.outPtr())));
    if (!request->session)
        return;
    // The handler may destroy the session; by then it no longer knows this
    // request.
    request->session->m_requestsInFlight.erase(request.get());

    if (!outcome) {
        request->failure(HttpError { error ? error->message : "the request was cancelled" });
        return;
    }
    if (auto* success = std::get_if<HttpAnswerSuccess>(outcome.get()))
        request->success(success->answer);
    else
        request->failure(HttpError { std::get<HttpAnswerFailure>(*outcome).reason });
}

} // namespace webshell
