/*
 * Reserves a loopback port by binding a socket that never listens, and reads back the number the
 * system picked.
 */
#include "tests/support/reserved_port.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace webshell::testing {

ReservedPort::ReservedPort()
{
    m_socket = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    // The port stays zero, so bind lets the system choose a free one; getsockname then reports
    // which.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (m_socket < 0 || setsockopt(m_socket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0
        || bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        // errno is read before close, which could overwrite it.
        const std::string reason = std::strerror(errno);
        if (m_socket >= 0)
            close(m_socket);
        throw std::runtime_error("cannot reserve a port on 127.0.0.1: " + reason);
    }
    m_number = ntohs(address.sin_port);
}

ReservedPort::~ReservedPort()
{
    close(m_socket);
}

} // namespace webshell::testing
