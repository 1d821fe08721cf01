/*
 * Checks ProcDeviceIntegrityCheck against a table of injected inputs. The inputs are the effective
 * user id, the text of the process status, and an environment lookup. Each row builds a fresh
 * check and compares isCompromised with its expected answer.
 */
#include "platform/linux/app/proc_device_integrity.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

constexpr char kUntracedStatus[]
    = "Name:\twebshell\nState:\tS (sleeping)\nTracerPid:\t0\nUid:\t1000\t1000\t1000\t1000\n";
constexpr char kTracedStatus[] = "Name:\twebshell\nTracerPid:\t4242\nUid:\t1000\t1000\t1000\t1000\n";

TEST(ProcDeviceIntegrityCheck, AnswersYesForRootATracerOrAPreload)
{
    // Each row gives the status text and the LD_PRELOAD value as optionals. nullopt stands for an
    // unreadable status or an unset variable.
    struct {
        const char* name;
        uid_t effectiveUserId;
        std::optional<std::string> status;
        std::optional<std::string> preload;
        // The rows also pin down parsing. A TracerPid of 1000 counts as nonzero even though it
        // contains a 0, and the field counts only at the start of a line. An empty LD_PRELOAD
        // counts as unset, and an unreadable status alone does not count as compromised.
        bool compromised;
    } cases[] = {
        { "plain user process", 1000, kUntracedStatus, std::nullopt, false },
        { "root", 0, kUntracedStatus, std::nullopt, true },
        { "tracer attached", 1000, kTracedStatus, std::nullopt, true },
        { "tracer as the last line", 1000, "Name:\tx\nTracerPid:\t17", std::nullopt, true },
        { "tracer id with a zero in it", 1000, "TracerPid:\t1000\n", std::nullopt, true },
        { "field name inside another line", 1000, "Name:\tTracerPid:\t9\nTracerPid:\t0\n", std::nullopt, false },
        { "preload set", 1000, kUntracedStatus, "/tmp/hook.so", true },
        { "preload set but empty", 1000, kUntracedStatus, "", false },
        { "status unreadable", 1000, std::nullopt, std::nullopt, false },
    };
    for (const auto& c : cases) {
        // The environment lambda answers only for LD_PRELOAD and reports every other name as
        // unset.
        ProcDeviceIntegrityCheck check(ProcessIntegrityInputs {
            [&] { return c.effectiveUserId; },
            [&] { return c.status; },
            [&](const char* name) { return std::string(name) == "LD_PRELOAD" ? c.preload : std::nullopt; },
        });
        EXPECT_EQ(check.isCompromised(), c.compromised) << c.name;
    }
}

} // namespace
} // namespace webshell
