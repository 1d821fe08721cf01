// The development backend as a program: serves the service's endpoints on
// 127.0.0.1 until interrupted.
#include "tools/dev-backend/dev_backend.h"
#include "tools/dev-backend/service_endpoints.h"

#include <glib-unix.h>
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: webshell-dev-backend [--port N]   (N from 0 to 65535; 0 picks a free port)\n");
    return 2;
}

// Returning G_SOURCE_REMOVE makes each signal source fire once; the first signal ends the loop.
gboolean quit(gpointer loop)
{
    g_main_loop_quit(static_cast<GMainLoop*>(loop));
    return G_SOURCE_REMOVE;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long port = 8080;
    // The only accepted arguments are "--port" pairs; any other word, or a trailing "--port"
    // without a value, prints the usage and exits with status 2.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument != "--port" || i + 1 == argc)
            return usage();
        char* end = nullptr;
        port = std::strtoul(argv[++i], &end, 10);
        // An empty value, trailing characters such as "80x", and values above 65535 are refused;
        // "-1" comes out of strtoul as a huge number and fails the range test.
        if (*argv[i] == '\0' || *end != '\0' || port > 65535)
            return usage();
    }

    try {
        // Port 0 asks for any free port; a failure to listen throws and ends the program with
        // status 1 below.
        webshell::devbackend::DevBackend backend(static_cast<std::uint16_t>(port));
        webshell::devbackend::addServiceEndpoints(backend);
        std::printf("webshell-dev-backend: serving %s\n", backend.apiBaseURL().c_str());
        std::printf("settings: [backend] origin=%s\n", backend.origin().c_str());
        std::fflush(stdout);

        // The loop only waits for SIGINT or SIGTERM while the backend answers on its own thread;
        // leaving the try block destroys the backend after the loop stops.
        GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
        g_unix_signal_add(SIGINT, quit, loop);
        g_unix_signal_add(SIGTERM, quit, loop);
        g_main_loop_run(loop);
        g_main_loop_unref(loop);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "webshell-dev-backend: %s\n", error.what());
        return 1;
    }
    return 0;
}
