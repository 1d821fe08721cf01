#include "tests/integration/bridge/xvfb_display.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>

#include <cstdlib>

namespace webshell::testing {

XvfbDisplay::~XvfbDisplay()
{
    if (m_server) {
        g_subprocess_force_exit(m_server.get());
        g_subprocess_wait(m_server.get(), nullptr, nullptr);
    }
}

std::string XvfbDisplay::start()
{
    // The server writes its display number to this pipe once it accepts
    // connections, so there is no guessing of free numbers and no waiting.
    int displayPipe[2];
    if (pipe(displayPipe) != 0)
        return "cannot create a pipe";
    GRef<GSubprocessLauncher> launcher = adoptGRef(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDERR_SILENCE));
    // The server goes with the test process, also when that one crashes.
    g_subprocess_launcher_set_child_setup(
        launcher.get(), [](gpointer) { prctl(PR_SET_PDEATHSIG, SIGTERM); }, nullptr, nullptr);
    g_subprocess_launcher_take_fd(launcher.get(), displayPipe[1], 3);
    GUniqueOutPtr<GError> error;
    m_server = adoptGRef(g_subprocess_launcher_spawn(launcher.get(), &error.outPtr(), "Xvfb", "-displayfd", "3",
        "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr));
    launcher = {};
    if (!m_server) {
        close(displayPipe[0]);
        return std::string("cannot start Xvfb: ") + error->message;
    }

    std::string number;
    char c;
    while (read(displayPipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(displayPipe[0]);
    if (number.empty())
        return "Xvfb gave no display number";
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return {};
}

} // namespace webshell::testing
