#pragma once

#include "platform/app/console.h"

#include <string>
#include <vector>

namespace webshell::testing {

// Collects the console lines written while it exists.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        setConsoleSinkForTesting([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~ConsoleCapture() { setConsoleSinkForTesting({}); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    bool contains(const std::string& line) const
    {
        for (const auto& each : lines) {
            if (each == line)
                return true;
        }
        return false;
    }

    std::vector<std::string> lines;
};

} // namespace webshell::testing
