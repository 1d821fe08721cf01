/*
 * consoleLog sends each line to the test sink when one is set, and otherwise writes the line with
 * its newline to standard error in a single write. Both paths hold one mutex, so lines from
 * different threads do not interleave and the sink cannot be replaced during a call.
 */
#include "platform/app/console.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace webshell {

namespace {

std::mutex& sinkMutex()
{
    static std::mutex mutex;
    return mutex;
}

ConsoleSink& sink()
{
    static ConsoleSink sink;
    return sink;
}

} // namespace

void consoleLog(std::string_view line)
{
    std::lock_guard lock(sinkMutex());
    if (sink()) {
        sink()(line);
        return;
    }
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

void setConsoleSinkForTesting(ConsoleSink newSink)
{
    std::lock_guard lock(sinkMutex());
    sink() = std::move(newSink);
}

} // namespace webshell
