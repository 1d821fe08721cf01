#pragma once

// Peak memory growth of this process over one stretch of work: the peak
// resident size (VmHWM) is reset at the start, and the growth is the peak
// at the end less the resident size at the start.

#include <cstdlib>
#include <fstream>
#include <string>

namespace webshell::bench {

inline long statusFieldKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string prefix = std::string(field) + ":";
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(prefix, 0) == 0)
            return std::atol(line.c_str() + prefix.size());
    }
    return -1;
}

class PeakMemoryGrowth {
public:
    PeakMemoryGrowth()
    {
        // Writing 5 to clear_refs resets VmHWM to the current resident size.
        std::ofstream("/proc/self/clear_refs") << "5";
        m_startKiB = statusFieldKiB("VmRSS");
    }

    long kibSoFar() const { return statusFieldKiB("VmHWM") - m_startKiB; }

private:
    long m_startKiB = 0;
};

} // namespace webshell::bench
