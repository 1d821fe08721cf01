/*
 * Decides whether the process is exposed to other code by checking, in order, the effective user
 * id, the TracerPid field of the process status text and LD_PRELOAD. The default constructor
 * supplies geteuid, /proc/self/status and getenv as ProcessIntegrityInputs. The other constructor
 * takes caller-given functions, so isCompromised() can run on made-up inputs.
 */
#include "platform/linux/app/proc_device_integrity.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace webshell {

namespace {

std::optional<std::string> readProcessStatus()
{
    std::ifstream file("/proc/self/status");
    if (!file)
        return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::optional<std::string> readEnvironmentVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value)
        return std::nullopt;
    return std::string(value);
}

// A nonzero TracerPid means a tracer is attached. "TracerPid:\t1234" finds '1' after the blanks
// and returns true. "TracerPid:\t0" or "TracerPid:\t00" holds only zeros and blanks and returns
// false. A missing field or empty value also gives false.
bool tracerAttached(std::string_view status)
{
    constexpr std::string_view field = "TracerPid:";
    std::size_t lineStart = 0;
    while (lineStart < status.size()) {
        std::size_t lineEnd = status.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = status.size();
        const std::string_view line = status.substr(lineStart, lineEnd - lineStart);
        if (line.starts_with(field)) {
            const std::string_view value = line.substr(field.size());
            const std::size_t digits = value.find_first_not_of(" \t");
            return digits != std::string_view::npos
                && value.find_first_not_of("0 \t", digits) != std::string_view::npos;
        }
        lineStart = lineEnd + 1;
    }
    return false;
}

} // namespace

ProcDeviceIntegrityCheck::ProcDeviceIntegrityCheck()
    : ProcDeviceIntegrityCheck(ProcessIntegrityInputs { geteuid, readProcessStatus, readEnvironmentVariable })
{
}

ProcDeviceIntegrityCheck::ProcDeviceIntegrityCheck(ProcessIntegrityInputs inputs)
    : m_inputs(std::move(inputs))
{
}

bool ProcDeviceIntegrityCheck::isCompromised() const
{
    // Root is checked first and short-circuits, so the status and environment are not read then.
    if (m_inputs.effectiveUserId() == 0)
        return true;
    // A status that cannot be read does not count as compromised.
    if (const auto status = m_inputs.processStatus(); status && tracerAttached(*status))
        return true;
    // An empty value preloads nothing.
    const auto preload = m_inputs.environmentVariable("LD_PRELOAD");
    return preload && !preload->empty();
}

} // namespace webshell
