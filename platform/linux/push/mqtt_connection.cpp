/*
 * Runs one libmosquitto client on a network thread of its own. The constructor binds the client to
 * this object, installs the v5 callbacks and starts run(), which connects, pumps the loop and
 * waits out a growing delay after each loss. Callbacks fire on that thread and reach the owner
 * only through deliver(), which posts to the main loop behind a lifetime token. publish, subscribe
 * and unsubscribe queue packets from the caller's thread while run() loops. The destructor must
 * end the token, then stop and join the thread, before the client is freed.
 */
#include "platform/linux/push/mqtt_connection.h"

#include <mosquitto.h>

#include <algorithm>
#include <mutex>

namespace webshell {

namespace {

// Passed to mosquitto_connect_async as the keep-alive interval, in seconds, for an idle
// connection.
constexpr int kKeepAliveSeconds = 60;
// How long the network thread waits for traffic before it looks at whether
// it has been asked to stop. Queued requests wake it earlier.
constexpr int kLoopTimeoutMilliseconds = 500;

// `owner` becomes the client's userdata, which every callback receives as `self`.
// mosquitto_lib_init runs once per process, however many connections are made.
mosquitto* newClient(void* owner)
{
    static std::once_flag initialized;
    std::call_once(initialized, [] { mosquitto_lib_init(); });
    // No client id: the broker hands out a fresh one, so that two processes
    // of the same device never push each other off the broker.
    return mosquitto_new(nullptr, true, owner);
}

} // namespace

// The token is taken from m_lifetime, which is declared and so built first. If mosquitto_new
// fails, no thread starts and publish and subscribe return nothing.
MqttConnection::MqttConnection(MainLoop& mainLoop, Endpoint endpoint, Events events)
    : m_mainLoop(mainLoop)
    , m_endpoint(std::move(endpoint))
    , m_events(std::move(events))
    , m_lifetimeForNetworkThread(m_lifetime.token())
    , m_client(newClient(this), mosquitto_destroy)
{
    if (!m_client)
        return;
    // Set before any connect, so the v5 callbacks below receive MQTT 5 reason codes and
    // properties.
    mosquitto_int_option(m_client.get(), MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
    // The client is used from two threads, the owner's publish and subscribe calls and run(), so
    // the library is told to lock around its state.
    mosquitto_threaded_set(m_client.get(), true);
    setCallbacks();
    // Started last, once every callback is in place, so no packet arrives before its handler.
    m_thread = std::thread([this] { run(); });
}

// Setting the flag under the mutex keeps run() from missing the wake-up between its check and its
// wait. mosquitto_disconnect makes a running mosquitto_loop return. The client is freed only after
// the join, because members are destroyed after this body.
MqttConnection::~MqttConnection()
{
    // Events already posted find no receiver from here on.
    m_lifetime.end();
    if (!m_thread.joinable())
        return;
    {
        std::lock_guard lock(m_stopMutex);
        m_stopping = true;
    }
    m_stopCondition.notify_all();
    mosquitto_disconnect(m_client.get());
    m_thread.join();
}

void MqttConnection::setCallbacks()
{
    mosquitto* client = m_client.get();
    mosquitto_connect_v5_callback_set(
        client, [](mosquitto*, void* self, int reasonCode, int, const mosquitto_property*) {
            auto* connection = static_cast<MqttConnection*>(self);
            // The flag tells run() to reset its backoff once this accepted connection ends.
            if (reasonCode < 0x80)
                connection->m_connectionAccepted = true;
            connection->deliver([reasonCode](Events& events) { events.connected(reasonCode); });
        });
    mosquitto_disconnect_v5_callback_set(client, [](mosquitto*, void* self, int, const mosquitto_property*) {
        static_cast<MqttConnection*>(self)->deliver([](Events& events) { events.disconnected(); });
    });
    mosquitto_publish_v5_callback_set(
        client, [](mosquitto*, void* self, int messageId, int reasonCode, const mosquitto_property*) {
            static_cast<MqttConnection*>(self)->deliver(
                [messageId, reasonCode](Events& events) { events.published(messageId, reasonCode); });
        });
    mosquitto_subscribe_v5_callback_set(
        client, [](mosquitto*, void* self, int messageId, int count, const int* granted, const mosquitto_property*) {
            // A negative count is taken as zero, so the copied range is never reversed.
            std::vector<int> grantedQoS(granted, granted + std::max(count, 0));
            static_cast<MqttConnection*>(self)->deliver(
                [messageId, grantedQoS = std::move(grantedQoS)](
                    Events& events) { events.subscribed(messageId, grantedQoS); });
        });
    mosquitto_message_v5_callback_set(
        client, [](mosquitto*, void* self, const mosquitto_message* message, const mosquitto_property*) {
            // Topic and payload are copied into owned strings, because the event runs later on the
            // main loop while the message is only lent to this callback.
            std::string topic(message->topic ? message->topic : "");
            std::string payload;
            if (message->payload && message->payloadlen > 0)
                payload.assign(
                    static_cast<const char*>(message->payload), static_cast<std::size_t>(message->payloadlen));
            static_cast<MqttConnection*>(self)->deliver([topic = std::move(topic), payload = std::move(payload)](
                                                            Events& events) { events.message(topic, payload); });
        });
}

void MqttConnection::deliver(std::function<void(Events&)> event)
{
    // The copied token, not m_lifetime, is read on the network thread. The check on the main loop
    // drops events that were posted before the destructor ended the guard but run after it.
    m_mainLoop.post([this, lifetime = m_lifetimeForNetworkThread, event = std::move(event)] {
        if (lifetime.ownerAlive())
            event(m_events);
    });
}

void MqttConnection::run()
{
    mosquitto* client = m_client.get();
    auto retryDelay = m_endpoint.firstRetryDelay;
    // With the default delays, a broker that keeps failing is retried after 1, 2, 4, 8 and 16
    // seconds, then every 30 seconds (32 is capped to 30).
    while (!m_stopping) {
        // The host lookup happens here, on the network thread, and a failed
        // lookup is retried like any other failure.
        int status = mosquitto_connect_async(client, m_endpoint.host.c_str(), m_endpoint.port, kKeepAliveSeconds);
        // A failed connect_async skips straight to the wait. The 500 ms timeout bounds how long a
        // stop request can go unseen while the connection is idle.
        while (status == MOSQ_ERR_SUCCESS && !m_stopping)
            status = mosquitto_loop(client, kLoopTimeoutMilliseconds, 1);

        // A connection that was up is retried soon; a broker that keeps
        // failing or refusing is tried less and less often.
        if (m_connectionAccepted.exchange(false))
            retryDelay = m_endpoint.firstRetryDelay;
        std::unique_lock lock(m_stopMutex);
        // The predicate ends the wait at once when stopping, and it also guards against spurious
        // wake-ups.
        m_stopCondition.wait_for(lock, retryDelay, [this] { return m_stopping.load(); });
        retryDelay = std::min(retryDelay * 2, m_endpoint.maximumRetryDelay);
    }
}

std::optional<int> MqttConnection::publish(const std::string& topic, const std::string& payload, bool retain)
{
    int messageId = 0;
    if (!m_client)
        return std::nullopt;
    // The message is sent at QoS 1 with no properties. The library fills messageId, and the
    // publish callback later reports the same id with the broker's acknowledgement.
    if (mosquitto_publish_v5(m_client.get(), &messageId, topic.c_str(), static_cast<int>(payload.size()),
            payload.data(), 1, retain, nullptr)
        != MOSQ_ERR_SUCCESS)
        return std::nullopt;
    return messageId;
}

std::optional<int> MqttConnection::subscribe(const std::vector<std::string>& topics)
{
    // The const_cast only meets the library's char* parameter type; the strings stay owned by
    // `topics`, which lives through the call.
    std::vector<char*> filters;
    for (const auto& topic : topics)
        filters.push_back(const_cast<char*>(topic.c_str()));
    int messageId = 0;
    if (!m_client)
        return std::nullopt;
    // Every filter is requested at QoS 1. One message id covers the whole request, and MQTT
    // returns the granted list in filter order.
    if (mosquitto_subscribe_multiple(
            m_client.get(), &messageId, static_cast<int>(filters.size()), filters.data(), 1, 0, nullptr)
        != MOSQ_ERR_SUCCESS)
        return std::nullopt;
    return messageId;
}

void MqttConnection::unsubscribe(const std::vector<std::string>& topics)
{
    std::vector<char*> filters;
    for (const auto& topic : topics)
        filters.push_back(const_cast<char*>(topic.c_str()));
    // No message id is requested and the result is dropped, so an unsubscribe that cannot be
    // queued goes unreported.
    if (m_client)
        mosquitto_unsubscribe_multiple(
            m_client.get(), nullptr, static_cast<int>(filters.size()), filters.data(), nullptr);
}

} // namespace webshell
