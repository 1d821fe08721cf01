// The bridge and pages of other origins on the real web view: what reaches
// a page that has replaced the service's page.

#include "tests/integration/bridge/page_bridge_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace webshell::testing {
namespace {

// A page of another origin that takes every message the shell might evaluate
// in it, and tries to pass for the service's origin on the way. Each attempt
// has a script element of its own, so that one refused does not stop the rest.
std::string foreignPage(const std::string& trustedOrigin)
{
    std::string page = R"(<!DOCTYPE html><html><head><meta charset="utf-8">
<script>
window.received = [];
window.ShellBridge = {
    _handleMessageFromNative: function (message) { window.received.push(message); },
    _fetchQueue: function () { return '[]'; }
};
window.WebShell = { dispatchPageEvent: function (event) { window.received.push(event); } };
window.addEventListener('shellbridge:message', function (event) { window.received.push(event.detail); });
</script>)";
    for (const std::string attempt : {
             "let location = { origin: TRUSTED };",
             "Object.defineProperty(window, 'location', { get: function () { return { origin: TRUSTED }; } });",
             "Object.defineProperty(location, 'origin', { value: TRUSTED });",
             "Object.defineProperty(Location.prototype, 'origin', { get: function () { return TRUSTED; } });",
         }) {
        page += "<script>var TRUSTED = '" + trustedOrigin + "';\n" + attempt + "</script>\n";
    }
    return page + "</head><body></body></html>";
}

// Sends the page a few messages every millisecond while it exists.
class MessageStream {
public:
    explicit MessageStream(PageBridge& bridge)
        : m_bridge(bridge)
        , m_source(g_timeout_add(1, send, this))
    {
    }
    ~MessageStream() { g_source_remove(m_source); }
    MessageStream(const MessageStream&) = delete;
    MessageStream& operator=(const MessageStream&) = delete;

    int sent() const { return m_sent; }

private:
    static gboolean send(gpointer data)
    {
        auto* self = static_cast<MessageStream*>(data);
        for (int i = 0; i < 4; ++i)
            self->m_bridge.callHandler("stream", Json { { "n", ++self->m_sent } });
        return G_SOURCE_CONTINUE;
    }

    PageBridge& m_bridge;
    int m_sent = 0;
    guint m_source;
};

using PageBridgeOrigins = PageBridgeFixture;

TEST_F(PageBridgeOrigins, MessagesSentWhileThePageLeavesNeverReachThePageThatReplacesIt)
{
    TestPageServer otherPort;
    const struct {
        const char* name;
        std::string foreignOrigin;
    } cases[] = {
        { "another port", otherPort.origin() },
        { "another host", server.otherOrigin() },
    };
    server.addPage("/leaving.html", bridgePage("report('ready');"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_unique<BridgeTestHost>(server.webOrigin());
        otherPort.addPage("/foreign.html", foreignPage(server.origin()));
        server.addPage("/foreign.html", foreignPage(server.origin()));
        ASSERT_TRUE(host->loadPage(server.origin() + "/leaving.html"));
        ASSERT_TRUE(host->waitForReports(1));

        {
            const MessageStream stream(host->bridge());
            host->runInPage("location.href = '" + c.foreignOrigin + "/foreign.html';");
            ASSERT_TRUE(host->runUntil([&] {
                const auto page = host->webView().pageOrigin();
                return page && *page != server.webOrigin();
            }));
            const int sentAtCommit = stream.sent();
            ASSERT_TRUE(host->runUntil([&] { return stream.sent() > sentAtCommit + 50; }));
        }

        EXPECT_EQ(host->valueInPage("String(window.received.length)"), "0");
        EXPECT_TRUE(
            console.contains("ShellBridge: WARNING: dropped a message for a page outside the backend's origin"));
    }
}

// The bridge refuses a page of another origin whichever way it came; when the
// page the shell itself loaded ends up elsewhere (the backend redirects its
// home page to https, say), one line tells the user why the page can do
// nothing and which setting to change.
TEST_F(PageBridgeOrigins, ShellsOwnLoadThatEndsInAnotherOriginIsReportedOnce)
{
    TestPageServer otherPort;
    otherPort.addPage("/home.html", bridgePage("report('ready');"));
    server.addPage("/home.html", bridgePage("report('ready');"));
    server.addRedirect("/moved.html", otherPort.origin() + "/home.html");
    server.addRedirect("/same.html", server.origin() + "/home.html");
    const struct {
        const char* name;
        std::string url;
        bool loadedByPage;
        bool reported;
    } cases[] = {
        { "redirected to another origin", server.origin() + "/moved.html", false, true },
        { "redirected within the origin", server.origin() + "/same.html", false, false },
        { "another origin the page went to", otherPort.origin() + "/home.html", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        console.lines.clear();
        host = std::make_unique<BridgeTestHost>(server.webOrigin());
        if (c.loadedByPage) {
            ASSERT_TRUE(host->loadPage(server.origin() + "/home.html"));
            host->runInPage("location.href = '" + c.url + "';");
            // The page comes up and asks for the bridge in vain.
            ASSERT_TRUE(host->runUntil([&] {
                return std::any_of(console.lines.begin(), console.lines.end(),
                    [](const std::string& line) { return line.find("refused a bridge signal") != std::string::npos; });
            }));
        } else {
            ASSERT_TRUE(host->loadPage(c.url));
        }

        std::vector<std::string> reports;
        std::copy_if(console.lines.begin(), console.lines.end(), std::back_inserter(reports),
            [](const std::string& line) { return line.find("gets no native functions") != std::string::npos; });
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported) {
            for (const std::string& part : { server.origin(), otherPort.origin(), std::string("[backend] origin") })
                EXPECT_NE(reports[0].find(part), std::string::npos) << part << " in " << reports[0];
        }
    }
}

} // namespace
} // namespace webshell::testing
