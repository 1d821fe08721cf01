#include "platform/linux/soup_http_session.h"

#include "platform/http_answer.h"

#include <gio/gio.h>

#include <array>
#include <memory>
#include <optional>

namespace webshell {

namespace {

// The client's own defaults, until the owner sets others.
constexpr guint kDefaultTimeoutSeconds = 60;
const std::set<std::string> kDefaultContentTypes { "application/json", "text/json", "text/javascript" };

// How much of an answer one read asks for.
constexpr std::size_t kReadChunkBytes = 64 * 1024;

// What the worker thread needs to decode one answer; it touches nothing else.
struct DecodeInput {
    int statusCode = 0;
    std::optional<std::string> contentType;
    std::string body;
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
    auto* outcome = new HttpAnswerOutcome(
        decodeHttpAnswer(input->statusCode, input->contentType, input->body, input->acceptedContentTypes));
    g_task_return_pointer(task, outcome, deleteOutcome);
}

void deleteString(gpointer data)
{
    delete static_cast<std::string*>(data);
}

// The bytes of a body, taken over without a copy: a large upload is held
// once, not twice.
GUnique<GBytes> takeOverBytes(std::string&& text)
{
    auto* owned = new std::string(std::move(text));
    return GUnique<GBytes>(g_bytes_new_with_free_func(owned->data(), owned->size(), deleteString, owned));
}

} // namespace

// One request from its start until its handler has run. It is owned by the
// asynchronous operation under way; the session only knows it while it can
// still deliver, and forgets it (session = nullptr) when it goes away.
struct SoupHttpSession::Request {
    SoupHttpSession* session = nullptr;
    GRef<GCancellable> cancellable;
    GRef<SoupMessage> message;
    GRef<GInputStream> answerStream;
    // The answer's body as read so far, after its content coding is undone.
    std::string answerBody;
    std::array<char, kReadChunkBytes> readBuffer;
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
    send(SOUP_METHOD_GET, url, std::nullopt, std::move(success), std::move(failure));
}

void SoupHttpSession::POST(const std::string& url, HttpBody body, Success success, Failure failure)
{
    send(SOUP_METHOD_POST, url, std::move(body), std::move(success), std::move(failure));
}

void SoupHttpSession::send(
    const char* method, const std::string& url, std::optional<HttpBody> body, Success success, Failure failure)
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
        deliverLater(std::move(request), HttpAnswerFailure { "unsupported URL" });
        return;
    }

    SoupMessageHeaders* headers = soup_message_get_request_headers(request->message.get());
    soup_message_headers_replace(headers, "Accept-Language", m_defaultHeaders.acceptLanguage.c_str());
    soup_message_headers_replace(headers, "User-Agent", m_defaultHeaders.userAgent.c_str());
    if (body) {
        // Bytes of a known length go out with a Content-Length, never chunked.
        GUnique<GBytes> bytes = takeOverBytes(std::move(body->bytes));
        soup_message_set_request_body_from_bytes(request->message.get(), body->contentType.c_str(), bytes.get());
    }

    SoupMessage* message = request->message.get();
    GCancellable* cancellable = request->cancellable.get();
    soup_session_send_async(
        m_session.get(), message, G_PRIORITY_DEFAULT, cancellable, didSendRequest, request.release());
}

void SoupHttpSession::didSendRequest(GObject* source, GAsyncResult* result, gpointer userData)
{
    std::unique_ptr<Request> request(static_cast<Request*>(userData));
    GUniqueOutPtr<GError> error;
    GRef<GInputStream> stream = adoptGRef(soup_session_send_finish(SOUP_SESSION(source), result, &error.outPtr()));
    if (!request->session)
        return;
    if (!stream) {
        deliverLater(std::move(request), HttpAnswerFailure { error ? error->message : "the request failed" });
        return;
    }
    // The stream gives the body with its content coding (gzip, say) undone,
    // so the bound below counts what would be held in memory.
    request->answerStream = std::move(stream);
    readAnswer(std::move(request));
}

void SoupHttpSession::readAnswer(std::unique_ptr<Request> request)
{
    GInputStream* stream = request->answerStream.get();
    GCancellable* cancellable = request->cancellable.get();
    char* buffer = request->readBuffer.data();
    g_input_stream_read_async(
        stream, buffer, kReadChunkBytes, G_PRIORITY_DEFAULT, cancellable, didReadAnswer, request.release());
}

void SoupHttpSession::didReadAnswer(GObject* source, GAsyncResult* result, gpointer userData)
{
    std::unique_ptr<Request> request(static_cast<Request*>(userData));
    GUniqueOutPtr<GError> error;
    const gssize count = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error.outPtr());
    if (!request->session)
        return;
    if (count < 0) {
        deliverLater(std::move(request), HttpAnswerFailure { error ? error->message : "the answer was cut off" });
        return;
    }
    if (count == 0) {
        decodeAnswer(std::move(request));
        return;
    }
    if (request->answerBody.size() + static_cast<std::size_t>(count) > kLargestAnswerBytes) {
        // No answer of this backend comes near the bound; a body past it is
        // a fault, however much more of it there would be. The connection is
        // dropped rather than read to its end.
        g_cancellable_cancel(request->cancellable.get());
        request->answerStream = {};
        deliverLater(std::move(request),
            HttpAnswerFailure { "the answer is larger than " + std::to_string(kLargestAnswerBytes) + " bytes" });
        return;
    }
    request->answerBody.append(request->readBuffer.data(), static_cast<std::size_t>(count));
    readAnswer(std::move(request));
}

void SoupHttpSession::decodeAnswer(std::unique_ptr<Request> request)
{
    request->answerStream = {};
    SoupMessage* message = request->message.get();
    auto input = std::make_unique<DecodeInput>();
    input->statusCode = static_cast<int>(soup_message_get_status(message));
    if (const char* type = soup_message_headers_get_one(soup_message_get_response_headers(message), "Content-Type"))
        input->contentType = type;
    input->body = std::move(request->answerBody);
    input->acceptedContentTypes = request->acceptedContentTypes;

    GCancellable* cancellable = request->cancellable.get();
    auto task = adoptGRef(g_task_new(nullptr, cancellable, didDecodeAnswer, request.release()));
    g_task_set_task_data(task.get(), input.release(), deleteDecodeInput);
    g_task_run_in_thread(task.get(), decodeInThread);
}

void SoupHttpSession::deliverLater(std::unique_ptr<Request> request, HttpAnswerOutcome outcome)
{
    // No cancellable: the request's own may already be cancelled, and a
    // session that goes away meanwhile is noticed through request->session.
    auto task = adoptGRef(g_task_new(nullptr, nullptr, didDecodeAnswer, request.release()));
    g_task_return_pointer(task.get(), new HttpAnswerOutcome(std::move(outcome)), deleteOutcome);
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
