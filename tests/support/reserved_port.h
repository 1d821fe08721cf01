#pragma once

#include <cstdint>

namespace webshell::testing {

// A port on 127.0.0.1 that belongs to one test for as long as this lives: a
// socket is bound to it but does not listen, so connections to it are
// refused and the system hands it to no other program. A server of the
// test's own may still listen on it when it sets SO_REUSEADDR, as mosquitto
// does. No test uses a fixed port: one beside a development session would
// talk to that session's servers.
class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();

    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    std::uint16_t number() const { return m_number; }

private:
    int m_socket = -1;
    std::uint16_t m_number = 0;
};

} // namespace webshell::testing
