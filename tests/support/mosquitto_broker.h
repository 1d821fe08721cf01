#pragma once

#include "tests/support/reserved_port.h"

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct mosquitto;

namespace webshell::testing {

// A mosquitto broker of its own on 127.0.0.1, on a port reserved for it (kept
// while the broker is stopped), with a client at the broker's side to look at
// and publish what a backend would.
class MosquittoBroker {
public:
    // `acl`: the topic rules of an access control list, one a line; none
    // means every client may do everything.
    explicit MosquittoBroker(const std::vector<std::string>& acl = {});
    ~MosquittoBroker();

    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int port() const { return m_port.number(); }

    // Stops the broker, or starts it again on the same port; start() returns
    // once the broker accepts connections.
    void start();
    void stop();
    // Freezes the broker: connections stay open and nothing is answered.
    void pause();
    void resume();

    // What the broker has logged so far (errors, warnings and notices, such
    // as each client's arrival and how it left).
    std::vector<std::string> logLines() const;

    // The retained message under `topic`, or "" when there is none.
    std::string retained(const std::string& topic) const;
    void publish(const std::string& topic, const std::string& payload) const;

    // Records what is published under a topic filter from its creation on,
    // as a backend subscribed to it would see it.
    class Watch {
    public:
        Watch(int port, const std::string& filter);
        ~Watch();
        std::vector<std::string> payloads() const;

    private:
        mosquitto* m_client = nullptr;
        bool m_subscribed = false;
        mutable std::mutex m_mutex;
        std::vector<std::string> m_payloads;
    };
    std::unique_ptr<Watch> watch(const std::string& filter) const { return std::make_unique<Watch>(port(), filter); }

private:
    std::string logPath() const;

    ReservedPort m_port;
    std::string m_directory;
    pid_t m_pid = -1;
};

} // namespace webshell::testing
