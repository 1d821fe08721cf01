#pragma once

#include "platform/app/lifetime_guard.h"
#include "platform/app/main_loop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;

namespace webshell {

// One MQTT 5 connection to a broker, kept up by a network thread of its own:
// it connects, and after every failure or loss reconnects with a growing
// delay, until it is destroyed. What happens on the connection reaches the
// owner only on the main loop.
//
// The thread is ours rather than libmosquitto's (mosquitto_loop_start) so
// that even the first connection, host lookup included, stays off the main
// thread: a slow name server must not hold up the window.
class MqttConnection {
public:
    // All called on the main loop.
    struct Events {
        // The broker answered the connection request; a reason code of 128
        // or more is a refusal.
        std::function<void(int reasonCode)> connected;
        std::function<void()> disconnected;
        // The broker's acknowledgement of a QoS 1 publish.
        std::function<void(int messageId, int reasonCode)> published;
        std::function<void(int messageId, std::vector<int> grantedQoS)> subscribed;
        std::function<void(std::string topic, std::string payload)> message;
    };

    struct Endpoint {
        std::string host;
        int port = 1883;
        std::chrono::milliseconds firstRetryDelay { 1000 };
        std::chrono::milliseconds maximumRetryDelay { 30000 };
    };

    MqttConnection(MainLoop& mainLoop, Endpoint endpoint, Events events);
    ~MqttConnection();

    MqttConnection(const MqttConnection&) = delete;
    MqttConnection& operator=(const MqttConnection&) = delete;

    // Each returns the message id that the acknowledgement will carry, or
    // nothing when the request could not be queued (no connection).
    std::optional<int> publish(const std::string& topic, const std::string& payload, bool retain);
    std::optional<int> subscribe(const std::vector<std::string>& topics);
    void unsubscribe(const std::vector<std::string>& topics);

private:
    void setCallbacks();
    void run();
    // Called on the network thread: posts `event` to the main loop, where it
    // runs only while the connection still exists.
    void deliver(std::function<void(Events&)> event);

    MainLoop& m_mainLoop;
    const Endpoint m_endpoint;
    Events m_events;
    LifetimeGuard m_lifetime;
    // Made once, so that the network thread only ever copies it.
    const LifetimeGuard::Token m_lifetimeForNetworkThread;
    std::unique_ptr<mosquitto, void (*)(mosquitto*)> m_client;

    std::mutex m_stopMutex;
    std::condition_variable m_stopCondition;
    std::atomic<bool> m_stopping { false };
    std::atomic<bool> m_connectionAccepted { false };
    std::thread m_thread;
};

} // namespace webshell
