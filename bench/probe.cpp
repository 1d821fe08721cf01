// Runs one command and measures it from the outside: the wall time from just
// before the process is created to its exit, the peak resident memory of its
// whole process tree (the UI process and the web, network and helper
// processes that WebKit starts) and the resident memory of the UI process
// just before it exits. It prints one line:
//   PROBE status=<exit status> ms=<wall time> tree_peak_kib=<...> ui_rss_kib=<...>
// The tree's peak is the sum of each process's own peak (VmHWM), read until
// the process ends; processes that WebKit leaves behind are adopted (the probe
// is a child subreaper) and waited for, so that no run leaks into the next.
// With --preload LIB the command runs with LIB preloaded (the start-up
// timeline); the command finds the probe's start time, on CLOCK_MONOTONIC in
// nanoseconds, in WEBSHELL_BENCH_START_NS.

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct ProcessMemory {
    long peakKiB = 0;
    long residentKiB = 0;
};

// VmHWM and VmRSS of one process; false when it has gone.
bool readMemory(pid_t pid, ProcessMemory& memory)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    if (!status)
        return false;
    std::string line;
    bool found = false;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            memory.peakKiB = std::atol(line.c_str() + 6);
            found = true;
        } else if (line.rfind("VmRSS:", 0) == 0)
            memory.residentKiB = std::atol(line.c_str() + 6);
    }
    return found;
}

pid_t parentOf(const char* pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
    std::ifstream stat(path);
    std::string text;
    if (!std::getline(stat, text))
        return -1;
    // The command name may hold spaces and parentheses; the fields after it
    // start behind the last closing parenthesis.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream fields(text.substr(close + 1));
    std::string state;
    pid_t parent = -1;
    fields >> state >> parent;
    return parent;
}

// Adds every process whose parent is already in the tree, until no more are found.
void discoverDescendants(std::set<pid_t>& tree)
{
    std::map<pid_t, pid_t> parents;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
                continue;
            parents[std::atoi(entry->d_name)] = parentOf(entry->d_name);
        }
        closedir(proc);
    }
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [pid, parent] : parents) {
            if (!tree.count(pid) && tree.count(parent)) {
                tree.insert(pid);
                grew = true;
            }
        }
    }
}

int usage()
{
    std::fprintf(stderr, "usage: webshell-bench-probe [--poll-ms N] [--preload LIB] -- COMMAND [ARG...]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int pollMs = 4;
    int first = 1;
    for (; first < argc && std::strcmp(argv[first], "--") != 0; ++first) {
        if (std::strcmp(argv[first], "--poll-ms") == 0 && first + 1 < argc)
            pollMs = std::max(1, std::atoi(argv[++first]));
        else if (std::strcmp(argv[first], "--preload") == 0 && first + 1 < argc)
            setenv("LD_PRELOAD", argv[++first], 1);
        else
            return usage();
    }
    if (first + 1 >= argc)
        return usage();
    char** command = argv + first + 1;

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    const auto start = Clock::now();
    setenv("WEBSHELL_BENCH_START_NS",
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count()).c_str(),
        1);
    pid_t child = -1;
    if (int error = posix_spawnp(&child, command[0], nullptr, nullptr, command, environ)) {
        std::fprintf(stderr, "webshell-bench-probe: cannot start %s: %s\n", command[0], std::strerror(error));
        return 1;
    }
    const int childFd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (childFd < 0) {
        std::perror("webshell-bench-probe: pidfd_open");
        return 1;
    }

    std::set<pid_t> tree { getpid() };
    std::map<pid_t, ProcessMemory> lastSeen;
    long uiResidentKiB = 0;
    int childStatus = -1;
    auto end = start;
    for (unsigned tick = 0;; ++tick) {
        // Finding new processes scans all of /proc; the tree grows only at
        // start-up, so it is done on every fourth sample.
        if (tick % 4 == 0)
            discoverDescendants(tree);
        for (pid_t pid : tree) {
            ProcessMemory memory;
            if (pid != getpid() && readMemory(pid, memory)) {
                lastSeen[pid] = memory;
                if (pid == child)
                    uiResidentKiB = memory.residentKiB;
            }
        }
        pollfd exited { childFd, POLLIN, 0 };
        if (poll(&exited, 1, pollMs) > 0) {
            end = Clock::now();
            int status = 0;
            waitpid(child, &status, 0);
            childStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
    }
    close(childFd);

    // The web and network processes end when they lose their UI process;
    // their last figures are read on the way, and a straggler is stopped
    // after two seconds.
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    for (bool stopped = false;;) {
        discoverDescendants(tree);
        for (pid_t pid : tree) {
            ProcessMemory memory;
            if (pid != getpid() && readMemory(pid, memory))
                lastSeen[pid] = memory;
        }
        int status = 0;
        pid_t reaped = 0;
        while ((reaped = waitpid(-1, &status, WNOHANG)) > 0) { }
        if (reaped < 0 && errno == ECHILD)
            break;
        if (!stopped && Clock::now() > deadline) {
            for (pid_t pid : tree) {
                if (pid != getpid())
                    kill(pid, SIGKILL);
            }
            stopped = true;
        }
        usleep(pollMs * 1000);
    }

    long treePeakKiB = 0;
    for (const auto& [pid, memory] : lastSeen)
        treePeakKiB += memory.peakKiB;
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf("PROBE status=%d ms=%.2f tree_peak_kib=%ld ui_rss_kib=%ld processes=%zu\n", childStatus, ms,
        treePeakKiB, uiResidentKiB, lastSeen.size());
    return childStatus == 0 ? 0 : 1;
}
