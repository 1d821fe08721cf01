/*
 * A local HTTP server for tests, running libsoup on a thread of its own with a private main
 * context. Each request is described, recorded under the mutex, and answered by the handler
 * registered for its exact path, else the one with the longest matching prefix, else a 404. An
 * answer can be sent at once, held back on a timer while the message is paused, streamed as an
 * endless chunked body, or cut off by stealing the connection. Test threads register handlers,
 * read the record and wait on the condition variable for matching requests; the constructor
 * returns only once the server listens, and the destructor stops the loop and joins.
 */
#include "tools/dev-backend/dev_backend.h"

#include "platform/linux/glib_ref.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <future>
#include <stdexcept>
#include <strings.h>

namespace webshell::devbackend {

namespace {

// A held-back answer, waiting for its delay to pass.
struct PendingAnswer {
    // Holding a reference keeps the message alive until the timer fires.
    GRef<SoupServerMessage> message;
    Answer answer;
};

// With MidBody the client gets a status line and headers that announce the full length but only
// the first half of the body, then the connection closes; for a 10-byte body that is
// Content-Length 10 and 5 bytes. Otherwise the connection closes with no response at all.
void disconnect(SoupServerMessage* message, const Answer& answer)
{
    // Once stolen, the connection is ours alone: libsoup sends nothing more.
    auto stream = adoptGRef(soup_server_message_steal_connection(message));
    if (answer.disconnect == Answer::Disconnect::MidBody) {
        std::string head = "HTTP/1.1 " + std::to_string(answer.status) + " Partial\r\n";
        if (!answer.contentType.empty())
            head += "Content-Type: " + answer.contentType + "\r\n";
        head += "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n";
        head += answer.body.substr(0, answer.body.size() / 2);
        GOutputStream* output = g_io_stream_get_output_stream(stream.get());
        g_output_stream_write_all(output, head.data(), head.size(), nullptr, nullptr, nullptr);
    }
    g_io_stream_close(stream.get(), nullptr, nullptr);
}

// Destroy function for the chunk string stored on the message.
void deleteString(gpointer data)
{
    delete static_cast<std::string*>(data);
}

// Sends the body chunk after chunk, each as soon as the one before has gone
// out; nothing of it is kept once written.
void sendEndlessBody(SoupServerMessage* message, const Answer& answer)
{
    // Chunked encoding, since a body without end has no length to announce.
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    if (!answer.contentType.empty())
        soup_message_headers_set_content_type(headers, answer.contentType.c_str(), nullptr);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    soup_message_body_set_accumulate(body, FALSE);

    // An empty body is replaced by one space, because a zero-length chunk would mark the end of a
    // chunked body.
    auto* chunk = new std::string(answer.body.empty() ? std::string(" ") : answer.body);
    // The chunk lives as long as the message and is freed through deleteString when the message is
    // finalized.
    g_object_set_data_full(G_OBJECT(message), "endless-chunk", chunk, deleteString);
    auto appendChunk = [](SoupServerMessage* message, gpointer) {
        const auto* chunk = static_cast<const std::string*>(g_object_get_data(G_OBJECT(message), "endless-chunk"));
        soup_message_body_append(
            soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, chunk->data(), chunk->size());
    };
    // Each written chunk appends another copy of the same chunk, so sending goes on until the
    // connection ends; the direct call below queues the first one.
    g_signal_connect(message, "wrote-chunk", G_CALLBACK(+appendChunk), nullptr);
    appendChunk(message, nullptr);
}

void respond(SoupServerMessage* message, const Answer& answer)
{
    // A disconnecting answer skips status, headers and body entirely.
    if (answer.disconnect != Answer::Disconnect::None) {
        disconnect(message, answer);
        return;
    }
    soup_server_message_set_status(message, static_cast<guint>(answer.status), nullptr);
    // Replacing means an answer header overrides any value already set, and a later duplicate name
    // in the list wins.
    for (const auto& [name, value] : answer.headers)
        soup_message_headers_replace(soup_server_message_get_response_headers(message), name.c_str(), value.c_str());
    if (answer.endless) {
        sendEndlessBody(message, answer);
        return;
    }
    // An empty content type is passed as null.
    soup_server_message_set_response(message, answer.contentType.empty() ? nullptr : answer.contentType.c_str(),
        SOUP_MEMORY_COPY, answer.body.data(), answer.body.size());
}

// Timer callback on the server thread: it sends the held-back answer and resumes the paused
// message, except after a disconnect, where libsoup no longer handles the message. G_SOURCE_REMOVE
// makes the timer fire once; its destroy function then frees the PendingAnswer.
gboolean sendPendingAnswer(gpointer data)
{
    auto* pending = static_cast<PendingAnswer*>(data);
    respond(pending->message.get(), pending->answer);
    if (pending->answer.disconnect == Answer::Disconnect::None)
        soup_server_message_unpause(pending->message.get());
    return G_SOURCE_REMOVE;
}

void deletePendingAnswer(gpointer data)
{
    delete static_cast<PendingAnswer*>(data);
}

// Copies the method, the path, the query (left empty when there is none), all request headers in
// order and the flattened body.
ReceivedRequest describeRequest(SoupServerMessage* message)
{
    ReceivedRequest request;
    request.method = soup_server_message_get_method(message);
    GUri* uri = soup_server_message_get_uri(message);
    request.path = g_uri_get_path(uri);
    if (const char* query = g_uri_get_query(uri))
        request.query = query;

    SoupMessageHeadersIter iter;
    soup_message_headers_iter_init(&iter, soup_server_message_get_request_headers(message));
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&iter, &name, &value))
        request.headers.emplace_back(name, value);

    GUnique<GBytes> body(soup_message_body_flatten(soup_server_message_get_request_body(message)));
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(body.get(), &size));
    // The data pointer can be null for an empty body, so an empty string with size 0 is used then.
    request.body.assign(data ? data : "", size);
    return request;
}

} // namespace

// Feeds the text through one gzip compressor the given number of times and finishes the stream
// only after the last round, so the result is one gzip stream that decompresses to the text
// repeated that many times: "ab" with times 3 gives "ababab". With times 0 no round runs and the
// result is empty, without even a gzip header.
std::string gzipped(const std::string& text, std::size_t times)
{
    auto compressor = adoptGRef(g_zlib_compressor_new(G_ZLIB_COMPRESSOR_FORMAT_GZIP, -1));
    std::string compressed;
    char buffer[64 * 1024];
    for (std::size_t round = 0; round < times; ++round) {
        const bool last = round + 1 == times;
        const char* input = text.data();
        gsize left = text.size();
        GConverterResult result = G_CONVERTER_CONVERTED;
        // The last round goes on until the compressor has written its end.
        while (left > 0 || (last && result != G_CONVERTER_FINISHED)) {
            gsize read = 0;
            gsize written = 0;
            // Output larger than the 64 KiB buffer is collected over several passes of this loop.
            result = g_converter_convert(G_CONVERTER(compressor.get()), input, left, buffer, sizeof buffer,
                last ? G_CONVERTER_INPUT_AT_END : G_CONVERTER_NO_FLAGS, &read, &written, nullptr);
            if (result == G_CONVERTER_ERROR)
                throw std::runtime_error("gzip compression failed");
            input += read;
            left -= read;
            compressed.append(buffer, written);
        }
    }
    return compressed;
}

// Header names are compared without regard to case and the first match wins.
std::optional<std::string> ReceivedRequest::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    }
    return std::nullopt;
}

// Returns nothing for an empty query, one that g_uri_parse_params cannot parse, or a field that is
// absent; values come back with percent escapes decoded.
std::optional<std::string> ReceivedRequest::queryField(const std::string& name) const
{
    if (query.empty())
        return std::nullopt;
    GUniqueOutPtr<GError> error;
    GUnique<GHashTable> fields(g_uri_parse_params(query.c_str(), -1, "&", G_URI_PARAMS_NONE, &error.outPtr()));
    if (!fields)
        return std::nullopt;
    const auto* value = static_cast<const char*>(g_hash_table_lookup(fields.get(), name.c_str()));
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// The server and its thread's main loop; created, used and destroyed on that
// thread only.
struct DevBackend::Server {
    // Made the thread default while the loop runs, so the handler's timers attach here.
    GMainContext* context = nullptr;
    GMainLoop* loop = nullptr;
    GRef<SoupServer> server;
};

// The actual port is read back after listening, so a port of 0 gets whichever free port the system
// picks.
DevBackend::DevBackend(std::uint16_t port)
    : m_server(std::make_unique<Server>())
{
    std::promise<std::uint16_t> listening;
    auto ready = listening.get_future();

    // listening is touched only before the constructor's wait returns: the thread sets either a
    // value or an exception, and nothing after that.
    m_thread = std::thread([this, port, &listening] {
        GMainContext* context = g_main_context_new();
        // Pushing the context as thread default makes libsoup and the handler's
        // g_main_context_get_thread_default use it.
        g_main_context_push_thread_default(context);
        m_server->context = context;
        m_server->loop = g_main_loop_new(context, FALSE);
        m_server->server = adoptGRef(soup_server_new(nullptr, nullptr));

        // A null path registers the handler for every request path.
        soup_server_add_handler(
            m_server->server.get(), nullptr,
            [](SoupServer*, SoupServerMessage* message, const char*, GHashTable*, gpointer self) {
                auto* backend = static_cast<DevBackend*>(self);
                ReceivedRequest request = describeRequest(message);
                backend->record(request);
                std::optional<Handler> handler = backend->handlerFor(request.path);
                Answer answer = handler ? (*handler)(request) : Answer { 404, "text/plain", "not found" };
                // Without a delay the answer is sent before the handler returns.
                if (answer.delay.count() == 0) {
                    respond(message, answer);
                    return;
                }
                // Pausing keeps libsoup from sending a response when the handler returns; the
                // timer answers later and resumes it.
                soup_server_message_pause(message);
                GSource* timer = g_timeout_source_new(static_cast<guint>(answer.delay.count()));
                g_source_set_callback(
                    timer, sendPendingAnswer, new PendingAnswer { GRef(message), answer }, deletePendingAnswer);
                g_source_attach(timer, g_main_context_get_thread_default());
                // The context keeps its own reference once the source is attached, so this one can
                // be dropped.
                g_source_unref(timer);
            },
            this, nullptr);

        GUniqueOutPtr<GError> error;
        auto address = adoptGRef(g_inet_socket_address_new_from_string("127.0.0.1", port));
        if (!soup_server_listen(
                m_server->server.get(), address.get(), static_cast<SoupServerListenOptions>(0), &error.outPtr())) {
            // On failure the thread skips the loop and goes straight to cleanup; the constructor
            // then joins it and rethrows.
            listening.set_exception(std::make_exception_ptr(
                std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + error->message)));
        } else {
            GSList* uris = soup_server_get_uris(m_server->server.get());
            // The port is taken from the first URI the server reports.
            const int actualPort = g_uri_get_port(static_cast<GUri*>(uris->data));
            g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
            listening.set_value(static_cast<std::uint16_t>(actualPort));
            g_main_loop_run(m_server->loop);
        }

        // The server is released before the context is drained, so its own teardown work runs in
        // the drain below.
        m_server->server = {};
        // Held-back answers and closing connections finish their work here.
        while (g_main_context_iteration(context, FALSE)) { }
        g_main_loop_unref(m_server->loop);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    });

    try {
        // Blocks until the thread reports either the port or a failure.
        m_port = ready.get();
    } catch (...) {
        m_thread.join();
        throw;
    }
}

DevBackend::~DevBackend()
{
    // Quitting is queued on the server's context, so the loop stops on its own thread; the join
    // then waits for its cleanup.
    g_main_context_invoke(
        m_server->context,
        [](gpointer loop) {
            g_main_loop_quit(static_cast<GMainLoop*>(loop));
            return G_SOURCE_REMOVE;
        },
        m_server->loop);
    m_thread.join();
}

std::string DevBackend::origin() const
{
    return "http://127.0.0.1:" + std::to_string(m_port);
}

std::string DevBackend::apiBaseURL() const
{
    return origin() + kApiPath;
}

// Registering a path again replaces its earlier handler; the lock guards against the server thread
// reading the list at the same time.
void DevBackend::addHandler(const std::string& path, Handler handler)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_exactHandlers, [&](const auto& entry) { return entry.first == path; });
    m_exactHandlers.emplace_back(path, std::move(handler));
}

void DevBackend::addPrefixHandler(const std::string& pathPrefix, Handler handler)
{
    std::lock_guard lock(m_mutex);
    std::erase_if(m_prefixHandlers, [&](const auto& entry) { return entry.first == pathPrefix; });
    m_prefixHandlers.emplace_back(pathPrefix, std::move(handler));
}

// Exact paths win over prefixes; among prefixes the longest match wins, so for "/api/user/1" a
// "/api/user" handler beats "/api/". A copy is returned, so the handler runs after the lock is
// released.
std::optional<Handler> DevBackend::handlerFor(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    for (const auto& [exactPath, handler] : m_exactHandlers) {
        if (exactPath == path)
            return handler;
    }
    const std::pair<std::string, Handler>* best = nullptr;
    for (const auto& entry : m_prefixHandlers) {
        if (path.starts_with(entry.first) && (!best || entry.first.size() > best->first.size()))
            best = &entry;
    }
    if (!best)
        return std::nullopt;
    return best->second;
}

void DevBackend::record(const ReceivedRequest& request)
{
    {
        std::lock_guard lock(m_mutex);
        m_received.push_back(request);
    }
    // Waiters are woken after the lock is released.
    m_requestArrived.notify_all();
}

std::vector<ReceivedRequest> DevBackend::receivedRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::optional<ReceivedRequest> DevBackend::waitForRequest(
    const std::function<bool(const ReceivedRequest&)>& predicate, std::chrono::milliseconds timeout) const
{
    std::vector<ReceivedRequest> found = waitForRequests(predicate, 1, timeout);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// The predicate is checked against every recorded request, including those before the call, on
// each wake-up. The result holds every match found, which may be more than count, or fewer, even
// none, when the timeout passes first.
std::vector<ReceivedRequest> DevBackend::waitForRequests(const std::function<bool(const ReceivedRequest&)>& predicate,
    std::size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    std::vector<ReceivedRequest> found;
    m_requestArrived.wait_for(lock, timeout, [&] {
        found.clear();
        std::copy_if(m_received.begin(), m_received.end(), std::back_inserter(found), predicate);
        return found.size() >= count;
    });
    return found;
}

} // namespace webshell::devbackend
