/*
 * Builds test home pages that wait for the shell's bridge and then run a script, serves them from
 * the development backend along with a report endpoint, and reads back what a page reported. A
 * page of stepsPage() sends each answer as a request to "/report", which serveHomePage() accepts.
 * waitForReportedAnswer() then finds that request by its step field.
 */
#include "tests/support/test_pages.h"

namespace webshell::testing {

namespace {

// JSON to be written inside a script element, which would end at "</".
std::string scriptJson(const Json& value)
{
    std::string text = value.dump();
    // Each search restarts at the replaced spot, which now reads "<\/" and no longer matches;
    // "a</b" becomes "a<\/b".
    for (auto at = text.find("</"); at != std::string::npos; at = text.find("</", at))
        text.replace(at, 2, "<\\/");
    return text;
}

} // namespace

std::string bridgeReadyPage(const std::string& readyScript)
{
    // Loading the hidden frame's shellbridge URL is what asks the shell for the bridge; the
    // callbacks in ShellBridgeCallbacks run once it is ready.
    return R"(<!DOCTYPE html><html><head><meta charset="utf-8"></head><body><script>
window.ShellBridgeCallbacks = [function (bridge) {
  bridge.registerHandler('isJailBreak', function () {});
)" + readyScript
        + R"(
}];
const frame = document.createElement('iframe');
frame.style.display = 'none';
frame.src = 'shellbridge://__BRIDGE_LOADED__';
document.documentElement.appendChild(frame);
</script></body></html>)";
}

std::string stepsPage(const Json& steps, const std::vector<std::string>& reportedPageHandlers)
{
    // Steps run strictly one after another: run() starts the next step only after the previous
    // answer's report fetch has resolved, so reports arrive in step order.
    return bridgeReadyPage(R"(
  function report(step, answer) {
    const text = JSON.stringify(answer === undefined ? null : answer);
    return fetch('/report?step=' + encodeURIComponent(step) + '&answer=' + encodeURIComponent(text));
  }
  for (const name of )"
        + scriptJson(reportedPageHandlers) + R"() {
    bridge.registerHandler(name, function (data, respond) {
      report(name, data).then(function () { respond('shown'); });
    });
  }
  const steps = )"
        + scriptJson(steps) + R"(;
  let next = 0;
  function run() {
    if (next >= steps.length)
      return;
    const index = next++;
    bridge.callHandler(steps[index][0], steps[index][1], function (answer) { report(index, answer).then(run); });
  }
  run();)");
}

void serveHomePage(devbackend::DevBackend& backend, const std::string& page)
{
    // The page is captured by value, so the handler keeps its own copy, and a single handler
    // answers every user id under the prefix.
    backend.addPrefixHandler(kHomePagePrefix, [page](const devbackend::ReceivedRequest&) {
        return devbackend::Answer { 200, "text/html; charset=utf-8", page };
    });
    backend.addHandler("/report", [](const devbackend::ReceivedRequest&) {
        return devbackend::Answer { 200, "text/plain", "ok" };
    });
}

OptionalJson waitForReportedAnswer(
    const devbackend::DevBackend& backend, const std::string& step, std::chrono::seconds timeout)
{
    // Matches only report requests whose step field equals the step, so a report for another step
    // or a page handler's name is not taken.
    const auto request = backend.waitForRequest(
        [&](const devbackend::ReceivedRequest& r) { return r.path == "/report" && r.queryField("step") == step; },
        timeout);
    if (!request)
        return std::nullopt;
    // A request without an answer field is parsed as empty text.
    return Json::parse(request->queryField("answer").value_or(""), nullptr, false);
}

} // namespace webshell::testing
