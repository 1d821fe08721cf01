#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace webshell::testing {

// A mosquitto broker of its own on 127.0.0.1, on a free port, with a
// client at the broker's side to look at and publish what a backend would.
class MosquittoBroker {
public:
    MosquittoBroker();
    ~MosquittoBroker();

    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    int port() const { return m_port; }

    // Stops the broker, or starts it again on the same port; start() returns
    // once the broker accepts connections.
    void start();
    void stop();
    // Freezes the broker: connections stay open and nothing is answered.
    void pause();
    void resume();

    // The retained message under `topic`, or "" when there is none.
    std::string retained(const std::string& topic) const;
    void publish(const std::string& topic, const std::string& payload) const;

private:
    std::string m_directory;
    int m_port = 0;
    pid_t m_pid = -1;
};

}  // namespace webshell::testing
