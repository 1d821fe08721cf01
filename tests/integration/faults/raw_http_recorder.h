#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace webshell::testing {

// An HTTP listener on 127.0.0.1 that records each request line exactly as
// the client sent it, before any server could normalise or refuse its path,
// and answers with what the handler gives for that request target.
class RawHttpRecorder {
public:
    struct Answer {
        int status = 404;
        std::string contentType = "text/plain";
        std::string body;
    };
    using Handler = std::function<Answer(const std::string& target)>;

    explicit RawHttpRecorder(Handler handler);
    ~RawHttpRecorder();

    RawHttpRecorder(const RawHttpRecorder&) = delete;
    RawHttpRecorder& operator=(const RawHttpRecorder&) = delete;

    std::string origin() const { return "http://127.0.0.1:" + std::to_string(m_port); }

    // The first request target that satisfies the predicate, waiting for it.
    std::optional<std::string> waitForTarget(const std::function<bool(const std::string&)>& predicate,
        std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;

private:
    void serve();
    void answer(int connection);

    Handler m_handler;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping { false };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<std::string> m_targets;
    std::thread m_thread;
};

} // namespace webshell::testing
