// The page bridge of the real binary under load: one message of ten
// megabytes each way, a burst of a thousand, and a page that leaves while
// its messages wait in its queue.

#include "platform/json/json.h"
#include "tests/integration/faults/shell_run.h"
#include "tests/support/shell_on_backend_test.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

using devbackend::Answer;
using devbackend::ReceivedRequest;
using testing::kHomePagePrefix;
using testing::waitForReport;

class BridgeFaults : public testing::ShellOnBackendTest {
protected:
    void SetUp() override
    {
        ShellOnBackendTest::SetUp();
        testing::acceptReports(backend);
    }

    void serve(const std::string& pathPrefix, const std::string& script)
    {
        const std::string page = testing::bridgePage(script);
        backend.addPrefixHandler(pathPrefix, [page](const ReceivedRequest&) {
            return Answer { 200, "text/html; charset=utf-8", page };
        });
    }
};

// "openUrl" answers with the data it was given, and opens nothing for a text
// that begins with a space: its answer is the way back.
TEST_F(BridgeFaults, TenMegabytesReachTheShellAndComeBackWhole)
{
    serve(kHomePagePrefix, R"(
  const big = ' \'"\\\n\r\f\u2028\u2029<\/script>' + '界x'.repeat(5 * 1024 * 1024);
  bridge.callHandler('openUrl', big, function (answer) {
    report('big', (answer === big) + ' ' + (typeof answer === 'string' ? answer.length : -1) + ' ' + big.length);
  });
)");
    auto shell = sandbox.launch();
    const auto report = waitForReport(backend, "big");
    ASSERT_TRUE(report);
    // The ten megabytes of characters and the eighteen before them.
    const std::string length = std::to_string(10 * 1024 * 1024 + 18);
    EXPECT_EQ(*report, "true " + length + " " + length);
    EXPECT_TRUE(shell->isRunning());
}

TEST_F(BridgeFaults, BurstOfAThousandIsAnsweredOnceEachInOrder)
{
    serve(kHomePagePrefix, R"(
  const answers = [];
  for (let i = 0; i < 1000; i++) {
    bridge.callHandler('openUrl', ' burst ' + i, function (answer) {
      answers.push(answer);
      if (answers.length === 1000)
        setTimeout(function () { report('burst', JSON.stringify(answers)); }, 500);
    });
  }
)");
    auto shell = sandbox.launch();
    const auto report = waitForReport(backend, "burst");
    ASSERT_TRUE(report);
    const Json answers = Json::parse(*report);
    ASSERT_EQ(answers.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(answers[i].get<std::string>(), " burst " + std::to_string(i));
    EXPECT_TRUE(shell->isRunning());
}

TEST_F(BridgeFaults, PageThatLeavesWithQueuedMessagesLeavesTheNextPageAWorkingBridge)
{
    // The first page queues fifty requests and leaves at once; whatever the
    // shell does with them, the next page's own request is answered once.
    serve(kHomePagePrefix, R"(
  for (let i = 0; i < 50; i++)
    bridge.callHandler('openUrl', ' left ' + i, function () { report('late', i); });
  location.href = '/next.html';
)");
    serve("/next.html", R"(
  let answers = 0;
  bridge.callHandler('openUrl', ' next', function (answer) {
    answers++;
    setTimeout(function () { report('next', answers + ' ' + answer); }, 500);
  });
)");
    auto shell = sandbox.launch();
    const auto report = waitForReport(backend, "next");
    ASSERT_TRUE(report);
    EXPECT_EQ(*report, "1  next");
    EXPECT_TRUE(shell->isRunning());
}

} // namespace
} // namespace webshell
