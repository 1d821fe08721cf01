/*
 * Runs a plain-socket HTTP server on a loopback port the kernel picks, served by one background
 * thread that handles one connection at a time. For each connection it reads up to the end of the
 * head and records the request target under the mutex. It then wakes any waiters, writes the
 * handler's answer and closes the connection. The destructor sets the stop flag, which the thread
 * sees within one 50 ms poll. It then joins the thread and only after that closes the listener.
 */
#include "tests/integration/faults/raw_http_recorder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace webshell::testing {

RawHttpRecorder::RawHttpRecorder(Handler handler)
    : m_handler(std::move(handler))
{
    m_listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding to port 0 takes a free port, and getsockname then reads the real port back into
    // address.
    socklen_t length = sizeof address;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || listen(m_listener, 16) != 0 || getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { serve(); });
}

RawHttpRecorder::~RawHttpRecorder()
{
    m_stopping = true;
    m_thread.join();
    close(m_listener);
}

std::optional<std::string> RawHttpRecorder::waitForTarget(
    const std::function<bool(const std::string&)>& predicate, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    std::optional<std::string> found;
    // The predicate is checked against every recorded target at the start and on each wake-up, so
    // a target that arrived before this call also counts. found stays empty if the time-out passes
    // first.
    m_arrived.wait_for(lock, timeout, [&] {
        for (const std::string& target : m_targets) {
            if (predicate(target)) {
                found = target;
                return true;
            }
        }
        return false;
    });
    return found;
}

void RawHttpRecorder::serve()
{
    while (!m_stopping) {
        pollfd ready { m_listener, POLLIN, 0 };
        // Polling for 50 ms instead of blocking in accept lets the loop keep checking m_stopping.
        if (poll(&ready, 1, 50) <= 0)
            continue;
        const int connection = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        answer(connection);
        close(connection);
    }
}

void RawHttpRecorder::answer(int connection)
{
    // One request per connection: the head is all that matters here.
    std::string head;
    char buffer[4096];
    while (head.find("\r\n\r\n") == std::string::npos) {
        pollfd ready { connection, POLLIN, 0 };
        if (poll(&ready, 1, 5000) <= 0)
            return;
        const ssize_t count = read(connection, buffer, sizeof buffer);
        if (count <= 0)
            return;
        head.append(buffer, static_cast<std::size_t>(count));
    }
    const std::string requestLine = head.substr(0, head.find("\r\n"));
    // For "GET /a%2e/b HTTP/1.1" the target runs from after the first space to the last space,
    // which gives "/a%2e/b" exactly as it was sent.
    const std::size_t targetStart = requestLine.find(' ') + 1;
    const std::string target = requestLine.substr(targetStart, requestLine.rfind(' ') - targetStart);
    {
        std::lock_guard lock(m_mutex);
        m_targets.push_back(target);
    }
    m_arrived.notify_all();

    const Answer reply = m_handler(target);
    const std::string response = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nContent-Type: " + reply.contentType
        + "\r\nContent-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    std::size_t sent = 0;
    while (sent < response.size()) {
        const ssize_t count = write(connection, response.data() + sent, response.size() - sent);
        if (count <= 0)
            return;
        sent += static_cast<std::size_t>(count);
    }
}

} // namespace webshell::testing
