/*
 * Runs a private mosquitto broker as a forked child and talks to it through short-lived
 * libmosquitto clients. The constructor writes a config (and optional access list) into a fresh
 * temporary folder, then start() forks the broker with its stderr sent to a log in that folder and
 * polls its port until it accepts. retained() and publish() each open one client, run its loop
 * synchronously until a callback flags completion, and disconnect. A Watch keeps one client
 * subscribed and lets libmosquitto's own thread fill a mutex-guarded list.
 */
#include "tests/support/mosquitto_broker.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <mosquitto.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <thread>

namespace webshell::testing {

namespace {

sockaddr_in loopback(int port)
{
    // Zero-filled first so the unused sin_zero padding holds no stray bytes.
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    // A completed connect means the broker is listening; while the port is only reserved, the
    // connection is refused.
    const bool connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    return connected;
}

// A client at the broker's side, connected for one request.
struct BackendClient {
    explicit BackendClient(int port)
    {
        mosquitto_lib_init();
        // A clean session with no user data; callers attach their own state later with
        // mosquitto_user_data_set.
        client = mosquitto_new(nullptr, true, nullptr);
        mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V5);
        // The last argument is the keepalive in seconds.
        if (mosquitto_connect(client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
            throw std::runtime_error("cannot connect to the test broker");
    }
    ~BackendClient()
    {
        mosquitto_disconnect(client);
        mosquitto_destroy(client);
    }
    mosquitto* client = nullptr;
};

} // namespace

MosquittoBroker::MosquittoBroker(const std::vector<std::string>& acl)
{
    char pattern[] = "/tmp/webshell-broker-XXXXXX";
    // g_mkdtemp replaces the Xs in the buffer itself and returns that buffer, so the folder name
    // is copied into m_directory here.
    m_directory = g_mkdtemp(pattern);
    std::ofstream config(m_directory + "/mosquitto.conf");
    // port() is readable already because m_port is declared, and so constructed, before
    // m_directory.
    config << "listener " << port() << " 127.0.0.1\n"
           << "allow_anonymous true\n"
           << "persistence false\n"
           << "log_dest stderr\n"
           << "log_type error\n"
           << "log_type warning\n"
           << "log_type notice\n";
    if (!acl.empty()) {
        std::ofstream rules(m_directory + "/acl");
        for (const auto& rule : acl)
            rules << rule << "\n";
        // The access list is named in the config only when rules were given, so an empty list
        // leaves the broker open to all clients.
        config << "acl_file " << m_directory << "/acl\n";
    }
    config.close();
    // Run as root, mosquitto reads the access list only after it has become
    // its own user.
    g_chmod(m_directory.c_str(), 0755);
    g_chmod((m_directory + "/acl").c_str(), 0644);
    start();
}

MosquittoBroker::~MosquittoBroker()
{
    stop();
    std::remove((m_directory + "/mosquitto.conf").c_str());
    std::remove((m_directory + "/acl").c_str());
    std::remove(logPath().c_str());
    rmdir(m_directory.c_str());
}

void MosquittoBroker::start()
{
    const std::string config = m_directory + "/mosquitto.conf";
    // Opened before the broker drops its privileges, and kept across
    // restarts.
    const int log = open(logPath().c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    m_pid = fork();
    if (m_pid == 0) {
        dup2(log, STDERR_FILENO);
        execl(MOSQUITTO_BROKER, MOSQUITTO_BROKER, "-c", config.c_str(), static_cast<char*>(nullptr));
        // Reached only if execl failed; _exit skips the parent's atexit handlers and the stream
        // buffers that the forked copy inherited.
        _exit(127);
    }
    close(log);
    while (!accepts(port())) {
        int status = 0;
        // waitpid returns the pid only once the child has ended, for example when the binary could
        // not be run or rejected its config. Polling stops then instead of looping for ever.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid)
            throw std::runtime_error("the test broker did not start");
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void MosquittoBroker::stop()
{
    if (m_pid <= 0)
        return;
    // SIGCONT comes first so that a broker frozen by pause() can act on the SIGTERM and exit.
    kill(m_pid, SIGCONT);
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
    // Resetting to -1 makes a second stop(), such as the one in the destructor, return at once.
    m_pid = -1;
}

void MosquittoBroker::pause()
{
    kill(m_pid, SIGSTOP);
}

void MosquittoBroker::resume()
{
    kill(m_pid, SIGCONT);
}

std::vector<std::string> MosquittoBroker::logLines() const
{
    std::ifstream log(logPath());
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

std::string MosquittoBroker::logPath() const
{
    return m_directory + "/broker.log";
}

std::string MosquittoBroker::retained(const std::string& topic) const
{
    BackendClient backend(port());
    struct Result {
        std::string payload;
        bool done = false;
    } result;
    mosquitto_user_data_set(backend.client, &result);
    mosquitto_message_callback_set(backend.client, [](mosquitto*, void* data, const mosquitto_message* message) {
        auto* result = static_cast<Result*>(data);
        // Only a retained delivery fills the payload, but any message ends the wait; with no
        // retained message, the result stays "".
        if (message->retain && message->payloadlen > 0)
            result->payload.assign(static_cast<const char*>(message->payload), message->payloadlen);
        result->done = true;
    });
    // A retained message arrives right after the subscription's
    // acknowledgement; a second subscription's acknowledgement marks the end
    // of what the first one brought.
    mosquitto_subscribe_callback_set(backend.client, [](mosquitto*, void* data, int mid, int, const int*) {
        // The code takes message id 2 to be the second subscription of this fresh client. Its
        // acknowledgement arrives after anything the first subscription delivered.
        if (mid == 2)
            static_cast<Result*>(data)->done = true;
    });
    mosquitto_subscribe(backend.client, nullptr, topic.c_str(), 1);
    mosquitto_subscribe(backend.client, nullptr, "webshell-test/end-of-retained", 1);
    while (!result.done)
        mosquitto_loop(backend.client, 100, 1);
    return result.payload;
}

void MosquittoBroker::publish(const std::string& topic, const std::string& payload) const
{
    BackendClient backend(port());
    bool acknowledged = false;
    mosquitto_user_data_set(backend.client, &acknowledged);
    mosquitto_publish_callback_set(
        backend.client, [](mosquitto*, void* data, int) { *static_cast<bool*>(data) = true; });
    mosquitto_publish(
        backend.client, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), 1, false);
    // Waiting for the QoS 1 acknowledgement means the broker has the message before the client
    // disconnects.
    while (!acknowledged)
        mosquitto_loop(backend.client, 100, 1);
}

MosquittoBroker::Watch::Watch(int port, const std::string& filter)
{
    mosquitto_lib_init();
    m_client = mosquitto_new(nullptr, true, this);
    mosquitto_message_callback_set(m_client, [](mosquitto*, void* self, const mosquitto_message* message) {
        auto* watch = static_cast<Watch*>(self);
        std::lock_guard lock(watch->m_mutex);
        watch->m_payloads.emplace_back(static_cast<const char*>(message->payload), message->payloadlen);
    });
    mosquitto_subscribe_callback_set(
        m_client, [](mosquitto*, void* self, int, int, const int*) { static_cast<Watch*>(self)->m_subscribed = true; });
    if (mosquitto_connect(m_client, "127.0.0.1", port, 30) != MOSQ_ERR_SUCCESS)
        throw std::runtime_error("cannot connect to the test broker");
    mosquitto_subscribe(m_client, nullptr, filter.c_str(), 1);
    // The client's loop is run here on the calling thread until the subscription is acknowledged,
    // so no message sent after the constructor returns is missed; only then does
    // mosquitto_loop_start hand the client to a thread of its own.
    while (!m_subscribed)
        mosquitto_loop(m_client, 100, 1);
    mosquitto_loop_start(m_client);
}

MosquittoBroker::Watch::~Watch()
{
    mosquitto_disconnect(m_client);
    // Disconnecting first lets the loop thread end by itself; false means it is not forced.
    mosquitto_loop_stop(m_client, false);
    mosquitto_destroy(m_client);
}

std::vector<std::string> MosquittoBroker::Watch::payloads() const
{
    std::lock_guard lock(m_mutex);
    return m_payloads;
}

} // namespace webshell::testing
