#pragma once

#include "platform/json.h"
#include "tools/dev-backend/dev_backend.h"

#include <chrono>
#include <string>
#include <vector>

namespace webshell::testing {

// The path under which the backend serves every user's home page.
inline const std::string kHomePagePrefix = std::string(devbackend::kApiPath) + "Home/index/user_id/";

// A home page that asks for the bridge and, once it is ready, runs the script
// with `bridge` in scope. The page handler "isJailBreak" is registered first,
// and only takes the shell's flag.
std::string bridgeReadyPage(const std::string& readyScript);

// A home page that calls native handlers one after the other, each step a
// `[handler, data]` pair, and reports each answer to the backend before the
// next step, as "/report?step=<index>&answer=<the answer as JSON>". What the
// shell sends to one of the reported page handlers is reported the same way
// under the handler's name, and answered with "shown".
std::string stepsPage(const Json& steps, const std::vector<std::string>& reportedPageHandlers = {});

// Serves the page as every user's home page, and takes its reports.
void serveHomePage(devbackend::DevBackend& backend, const std::string& page);

// What a page of stepsPage() reported for a step (an index, or a page
// handler's name); nothing when no report came in time.
OptionalJson waitForReportedAnswer(
    const devbackend::DevBackend& backend, const std::string& step, std::chrono::seconds timeout);
inline OptionalJson waitForReportedAnswer(const devbackend::DevBackend& backend, int step, std::chrono::seconds timeout)
{
    return waitForReportedAnswer(backend, std::to_string(step), timeout);
}

} // namespace webshell::testing
