#pragma once

#include "platform/json.h"
#include "tools/dev-backend/dev_backend.h"

#include <chrono>
#include <string>

namespace webshell::testing {

// The answer that a test page reported for one of its steps, by requesting
// "/report?step=<step>&answer=<the answer as JSON>" from the backend; nothing
// when no report came in time.
inline OptionalJson waitForReportedAnswer(devbackend::DevBackend& backend, int step, std::chrono::seconds timeout)
{
    const auto request = backend.waitForRequest(
        [&](const devbackend::ReceivedRequest& r) {
            return r.path == "/report" && r.queryField("step") == std::to_string(step);
        },
        timeout);
    if (!request)
        return std::nullopt;
    return Json::parse(request->queryField("answer").value_or(""), nullptr, false);
}

} // namespace webshell::testing
