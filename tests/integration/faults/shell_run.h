#pragma once

#include "tests/support/shell_process.h"
#include "tests/support/test_pages.h"
#include "tools/dev-backend/dev_backend.h"

#include <string>
#include <vector>

namespace webshell::testing {

// A settings file whose every [push] and [share] value is made up for this
// run, so that a test can look for each of them in what the shell writes.
struct DistinctiveSettings {
    std::string fileText;
    std::vector<std::string> pushAndShareValues;
};
DistinctiveSettings distinctiveSettings(const std::string& backendOrigin, int brokerPort);

// A page of the backend's origin that loads the bridge and then runs the
// script with `bridge` in scope; report(name, value) sends a value to the
// backend's /report endpoint under a name.
std::string bridgePage(const std::string& script);

// The value the page reported under the name, waiting for it.
std::optional<std::string> waitForReport(const devbackend::DevBackend& backend, const std::string& name);

// The user id that the shell logged with its alias line ("pmr_tag_<id>").
std::string userIdOf(const ChildProcess& shell);

// Waits until the shell has written at least `count` lines that begin with
// the prefix; false when it ended or the time-out passed first.
bool waitForLines(const ChildProcess& shell, const std::string& prefix, std::size_t count);

// Serves a plain-text 200 for every /report request.
void acceptReports(devbackend::DevBackend& backend);

} // namespace webshell::testing
