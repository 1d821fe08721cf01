#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace webshell::devbackend {

// The backend's API root, under which every endpoint of the service lives.
inline constexpr char kApiPath[] = "/pellimora/index.php/Api/";

struct ReceivedRequest {
    std::string method;
    std::string path;
    // The query as sent, still percent-encoded; empty when there is none.
    std::string query;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first header of that name (case-insensitive), if any.
    std::optional<std::string> header(const std::string& name) const;
    // The value of one query field, percent-decoded, if present.
    std::optional<std::string> queryField(const std::string& name) const;
};

struct Answer {
    enum class Disconnect {
        None,
        // The connection closes without any answer.
        BeforeAnswer,
        // The status line, the headers and half of the body go out, then the
        // connection closes.
        MidBody,
    };

    int status = 200;
    // Empty: no Content-Type header at all.
    std::string contentType = "application/json";
    std::string body;
    // How long the answer is held back; nothing is sent in the meantime.
    std::chrono::milliseconds delay { 0 };
    Disconnect disconnect = Disconnect::None;
    // Headers beyond the content type: a Location, or the Content-Encoding
    // of a body that is given already encoded.
    std::vector<std::pair<std::string, std::string>> headers {};
    // The body goes out in chunks, over and over, until the client goes
    // away.
    bool endless = false;
};

using Handler = std::function<Answer(const ReceivedRequest&)>;

// The gzip form of the text repeated `times` times, for a body given with
// the Content-Encoding "gzip"; the repeated text is never held whole.
std::string gzipped(const std::string& text, std::size_t times = 1);

// An HTTP server on 127.0.0.1 that plays the service's backend. It serves
// from a thread of its own, so that its owner may block while it answers.
// Handlers run on that thread.
class DevBackend {
public:
    // Listens on the given port, or on any free one for 0. Throws
    // std::runtime_error when it cannot listen.
    explicit DevBackend(std::uint16_t port = 0);
    ~DevBackend();

    DevBackend(const DevBackend&) = delete;
    DevBackend& operator=(const DevBackend&) = delete;

    std::uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>", the origin the shell's settings name.
    std::string origin() const;
    // The origin followed by the API root.
    std::string apiBaseURL() const;

    // Answers requests for exactly this path. A later handler for the same
    // path replaces the earlier one, so tests can script an answer over a
    // default endpoint.
    void addHandler(const std::string& path, Handler handler);
    // Answers requests for every path that begins with the prefix (the
    // longest matching prefix wins; an exact handler wins over any prefix).
    void addPrefixHandler(const std::string& pathPrefix, Handler handler);

    std::vector<ReceivedRequest> receivedRequests() const;
    // Blocks until a request that satisfies the predicate has arrived, or the
    // time-out has passed.
    std::optional<ReceivedRequest> waitForRequest(
        const std::function<bool(const ReceivedRequest&)>& predicate, std::chrono::milliseconds timeout) const;
    // Blocks until `count` requests that satisfy the predicate have arrived,
    // or the time-out has passed; returns those that have.
    std::vector<ReceivedRequest> waitForRequests(const std::function<bool(const ReceivedRequest&)>& predicate,
        std::size_t count, std::chrono::milliseconds timeout) const;

private:
    struct Server;

    std::optional<Handler> handlerFor(const std::string& path) const;
    void record(const ReceivedRequest& request);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_requestArrived;
    std::vector<std::pair<std::string, Handler>> m_exactHandlers;
    std::vector<std::pair<std::string, Handler>> m_prefixHandlers;
    std::vector<ReceivedRequest> m_received;

    std::uint16_t m_port = 0;
    std::unique_ptr<Server> m_server;
    std::thread m_thread;
};

} // namespace webshell::devbackend
