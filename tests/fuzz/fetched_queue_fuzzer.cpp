// Writes fetched queues from the input, as a page's bridge script writes them
// and worse, hands them to the page bridge, and checks what comes out against
// what was written, without reading the queues back: every message object of
// a queue reaches its handler or its waiting native callback at most once,
// in the order of the queues and of the messages in them; nothing else
// reaches a handler or a callback; a queue written whole, as a page writes
// one, loses none of its messages, also when a text in it holds a lone
// UTF-16 surrogate; a queue read from a page that has left the backend's
// origin gives nothing. Each message carries a serial number, and the writer
// keeps a record of where each went.

#include "platform/app/console.h"
#include "platform/text/utf8.h"
#include "shell/bridge/page_bridge.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/doubles/fake_web_view.h"
#include "tests/support/page_messages.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace webshell;
using fuzz::require;

namespace {

const WebOrigin kOrigin { "http", "backend.test", 80 };
const WebOrigin kElsewhere { "http", "elsewhere.test", 80 };
constexpr char kFetchExpression[] = "ShellBridge._fetchQueue()";

// The shell's handlers: "echo" answers with its data, "silent" never
// answers, "callsPage" calls the page (a new waiting native callback) and
// then answers. "missing" is not registered.
constexpr const char* kHandlerNames[] { "echo", "silent", "callsPage", "missing" };
const std::set<std::string> kRegistered { "echo", "silent", "callsPage" };
// Native callbacks 1 to 3 wait from the start; later ones come from
// "callsPage" and from callback 1.
constexpr int kWaitingFromTheStart = 3;
constexpr int kHighestResponseId = 6;

// A message object written at the top level of a queue.
struct Entry {
    enum class Kind { Request, Response } kind;
    int queue = 0;
    std::string handlerName;
    std::optional<std::string> callbackId;
    std::string responseId;
};

struct Queue {
    std::string text;
    // Written as a page writes a queue: valid JSON throughout.
    bool whole = true;
    // Read from a page that has left the backend's origin by then.
    bool pageLeft = false;
};

class QueueWriter {
public:
    QueueWriter(FuzzedDataProvider& input, std::map<int, Entry>& entries)
        : m_input(input)
        , m_entries(entries)
    {
    }

    Queue write(int queueIndex)
    {
        m_queueIndex = queueIndex;
        m_whole = true;
        Queue queue;
        queue.pageLeft = m_input.ConsumeIntegralInRange(0, 7) == 0;
        queue.text = "[";
        const int elements = m_input.ConsumeIntegralInRange(0, 16);
        for (int i = 0; i < elements; ++i)
            queue.text += (i > 0 ? "," : "") + space() + element() + space();
        queue.text += "]";
        damage(queue.text);
        queue.whole = m_whole;
        return queue;
    }

private:
    std::string space() { return m_input.PickValueInArray({ "", " ", "\n", "\t ", "\r\n" }); }

    std::string element()
    {
        switch (m_input.ConsumeIntegralInRange(0, 5)) {
        case 0:
        case 1:
        case 2:
            return request(/*topLevel=*/true);
        case 3:
            return response(/*topLevel=*/true);
        default:
            return noise(0);
        }
    }

    // An object of these members, in an order the input chooses.
    std::string object(std::vector<std::string> members)
    {
        std::string text = "{";
        for (std::size_t i = 0; !members.empty(); ++i) {
            const std::size_t pick = m_input.ConsumeIntegralInRange<std::size_t>(0, members.size() - 1);
            text += (i > 0 ? "," : "") + space() + members[pick];
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(pick));
        }
        return text + "}";
    }

    // Data that carries the message's serial, with noise beside it.
    std::string data(int serial)
    {
        const std::string beside = noise(1);
        if (m_input.ConsumeBool())
            return object({ "\"serial\":" + std::to_string(serial), "\"noise\":" + beside });
        return "[" + std::to_string(serial) + "," + beside + "]";
    }

    std::string request(bool topLevel)
    {
        const int serial = ++m_serial;
        const std::string name = m_input.PickValueInArray(kHandlerNames);
        std::vector<std::string> members { "\"handlerName\":\"" + name + "\"", "\"data\":" + data(serial) };
        std::optional<std::string> callbackId;
        if (m_input.ConsumeBool()) {
            callbackId = "cb_" + std::to_string(serial) + "_1700000000000";
            members.push_back("\"callbackId\":\"" + *callbackId + "\"");
        }
        if (topLevel)
            m_entries[serial] = Entry { Entry::Kind::Request, m_queueIndex, name, callbackId, {} };
        return object(std::move(members));
    }

    std::string response(bool topLevel)
    {
        const int serial = ++m_serial;
        const std::string responseId
            = "native_cb_" + std::to_string(m_input.ConsumeIntegralInRange(1, kHighestResponseId));
        std::vector<std::string> members { "\"responseId\":\"" + responseId + "\"",
            "\"responseData\":" + data(serial) };
        if (topLevel)
            m_entries[serial] = Entry { Entry::Kind::Response, m_queueIndex, {}, {}, responseId };
        return object(std::move(members));
    }

    // A value that is no message of the queue: its own kinds, and messages
    // nested where no message is read.
    std::string noise(int depth)
    {
        switch (m_input.ConsumeIntegralInRange(0, depth < 3 ? 9 : 4)) {
        case 0:
            return std::to_string(m_input.ConsumeIntegral<int>());
        case 1:
            return m_input.PickValueInArray({ "true", "false", "null", "-0.5e3", "1E+2" });
        case 2:
        case 3:
        case 4:
            return string();
        case 5: {
            std::string text = "[";
            for (int i = m_input.ConsumeIntegralInRange(0, 3); i > 0; --i)
                text += noise(depth + 1) + (i > 1 ? "," : "");
            return text + "]";
        }
        case 6: {
            std::vector<std::string> members;
            for (int i = m_input.ConsumeIntegralInRange(0, 3); i > 0; --i)
                members.push_back("\"k" + std::to_string(i) + "\":" + noise(depth + 1));
            return object(std::move(members));
        }
        case 7:
        case 8:
            // At the top level it would be a message of the queue.
            if (depth == 0)
                return "{}";
            return m_input.ConsumeBool() ? request(/*topLevel=*/false) : response(/*topLevel=*/false);
        default:
            // Deeper than the shell reads: it refuses the whole queue rather
            // than risk its stack.
            m_whole = false;
            return std::string(1000, '[') + std::string(1000, ']');
        }
    }

    std::string string()
    {
        std::string text = "\"";
        for (int i = m_input.ConsumeIntegralInRange(0, 8); i > 0; --i) {
            switch (m_input.ConsumeIntegralInRange(0, 8)) {
            case 0:
                text += m_input.PickValueInArray({ "\\\"", "\\\\", "\\/", "\\n", "\\r", "\\t", "\\b", "\\f" });
                break;
            case 1:
            case 2: {
                // Any code unit, a lone surrogate too, as JSON.stringify
                // writes one.
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04x", m_input.ConsumeIntegral<std::uint16_t>());
                text += escape;
                break;
            }
            case 3:
                text += "\\ud83d\\ude00";
                break;
            case 4: {
                // Any character as it is; a quote, a backslash or a
                // surrogate, which cannot stand so, becomes an x.
                const auto codePoint = m_input.ConsumeIntegralInRange<unsigned>(0x20, 0x10FFFF);
                const bool unwritable
                    = codePoint == '"' || codePoint == '\\' || (codePoint >= 0xD800 && codePoint <= 0xDFFF);
                appendUTF8(text, unwritable ? U'x' : static_cast<char32_t>(codePoint));
                break;
            }
            case 5:
                // A byte that no UTF-8 text or JSON string holds as it is.
                text += static_cast<char>(m_input.PickValueInArray({ 0x80, 0xC0, 0xFF, 0x01, 0x1F }));
                m_whole = false;
                break;
            default:
                text += m_input.ConsumeIntegralInRange('a', 'z');
            }
        }
        return text + "\"";
    }

    // Damage that can only take messages away: a cut, or a queue that is no
    // array.
    void damage(std::string& text)
    {
        switch (m_input.ConsumeIntegralInRange(0, 15)) {
        case 0:
            text.resize(m_input.ConsumeIntegralInRange<std::size_t>(0, text.size() - 1));
            break;
        case 1:
            text.front() = '{';
            break;
        case 2:
            text = "\"" + text + "\"";
            break;
        default:
            return;
        }
        m_whole = false;
    }

    FuzzedDataProvider& m_input;
    std::map<int, Entry>& m_entries;
    int m_queueIndex = 0;
    int m_serial = 0;
    bool m_whole = true;
};

// The serial that data written by QueueWriter::data carries.
std::optional<int> serialOf(const OptionalJson& data)
{
    if (!data)
        return std::nullopt;
    const Json* serial = nullptr;
    if (data->is_object() && data->contains("serial"))
        serial = &(*data)["serial"];
    else if (data->is_array() && !data->empty())
        serial = &(*data)[0];
    if (!serial || !serial->is_number_integer())
        return std::nullopt;
    return serial->get<int>();
}

// What reached the shell's side, in order.
struct Event {
    int serial;
    // A handler's name, or the id of a native callback.
    std::string receiver;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = (setConsoleSinkForTesting([](std::string_view) {}), true);
    static_cast<void>(quiet);

    FuzzedDataProvider input(data, size);
    std::map<int, Entry> entries;
    std::vector<Queue> queues;
    QueueWriter writer(input, entries);
    for (int i = input.ConsumeIntegralInRange(1, 4); i > 0; --i)
        queues.push_back(writer.write(static_cast<int>(queues.size())));

    testing::FakeWebView webView;
    webView.currentPageOrigin = kOrigin;
    PageBridge bridge(webView, kOrigin);

    std::vector<Event> events;
    std::map<std::string, int> callbackRuns;
    int counter = 0;
    std::function<void()> callPage = [&] {
        const std::string id = "native_cb_" + std::to_string(++counter);
        bridge.callHandler("pageHandler", Json::object(), [&, id](const OptionalJson& answer) {
            ++callbackRuns[id];
            const std::optional<int> serial = serialOf(answer);
            require(serial.has_value(), "a native callback runs only with an answer the page wrote");
            events.push_back({ *serial, id });
            if (id == "native_cb_1")
                callPage();
        });
    };
    for (int i = 0; i < kWaitingFromTheStart; ++i)
        callPage();

    for (const std::string& name : kRegistered) {
        bridge.registerHandler(name, [&, name](const OptionalJson& data, PageBridge::ResponseCallback respond) {
            const std::optional<int> serial = serialOf(data);
            require(serial.has_value(), "a handler runs only with data the page wrote");
            events.push_back({ *serial, name });
            if (name == "callsPage")
                callPage();
            if (name != "silent")
                respond(data);
        });
    }

    webView.delegate->shouldStartLoad({ "shellbridge://__BRIDGE_LOADED__" });
    while (!webView.pendingEvaluations.empty())
        webView.completeNextEvaluation();
    const std::size_t scriptsBeforeFetch = webView.evaluatedScripts.size();
    for (std::size_t i = 0; i < queues.size(); ++i)
        webView.delegate->shouldStartLoad({ "shellbridge://__QUEUE_MESSAGE__" });
    std::vector<testing::FakeWebView::Evaluation> fetches(
        webView.pendingEvaluations.begin(), webView.pendingEvaluations.end());
    webView.pendingEvaluations.clear();
    require(fetches.size() == queues.size(), "one fetch per queue signal");
    // The fetches complete last first; they must still be processed in the
    // order they were issued.
    for (std::size_t i = fetches.size(); i-- > 0;) {
        require(fetches[i].script == kFetchExpression && fetches[i].origin == kOrigin,
            "the fetch is pinned to the backend's origin");
        const bool inOrigin = !queues[i].pageLeft;
        fetches[i].completion({ inOrigin, inOrigin ? std::optional(queues[i].text) : std::nullopt });
    }

    // Nothing reaches the shell twice or out of order, and nothing reaches it
    // that was not written as a message of a queue read from the service's
    // page.
    int lastSerial = 0;
    std::set<int> dispatched;
    for (const Event& event : events) {
        require(event.serial > lastSerial, "messages are handled at most once, in the order written");
        lastSerial = event.serial;
        dispatched.insert(event.serial);
        const auto entry = entries.find(event.serial);
        require(entry != entries.end(), "only message objects of a queue are handled");
        require(!queues[static_cast<std::size_t>(entry->second.queue)].pageLeft,
            "nothing is read from a page of another origin");
        if (entry->second.kind == Entry::Kind::Request)
            require(entry->second.handlerName == event.receiver, "a request reaches its own handler");
        else
            require(entry->second.responseId == event.receiver, "a response reaches its own callback");
    }
    for (const auto& [id, runs] : callbackRuns)
        require(runs == 1, "a native callback runs at most once");

    // A queue written whole loses nothing: each request to a registered
    // handler is handled, and the first answer to each callback that waits
    // from the start reaches it.
    std::set<std::string> answeredEarlier;
    for (const auto& [serial, entry] : entries) {
        const Queue& queue = queues[static_cast<std::size_t>(entry.queue)];
        const bool firstAnswer = entry.kind == Entry::Kind::Response && answeredEarlier.insert(entry.responseId).second;
        if (!queue.whole || queue.pageLeft)
            continue;
        if (entry.kind == Entry::Kind::Request && kRegistered.count(entry.handlerName))
            require(dispatched.count(serial) == 1, "every request of a whole queue is handled");
        const int responseNumber = entry.kind == Entry::Kind::Response ? std::stoi(entry.responseId.substr(10)) : 0;
        if (firstAnswer && responseNumber <= kWaitingFromTheStart)
            require(dispatched.count(serial) == 1, "every first answer of a whole queue reaches its callback");
    }

    // The page hears one answer for each request with a callback id that an
    // answering handler took, in order, with the data it was given.
    std::vector<std::pair<std::string, std::optional<int>>> answers;
    for (const Json& message : testing::deliveredMessages(std::vector<std::string>(
             webView.evaluatedScripts.begin() + static_cast<std::ptrdiff_t>(scriptsBeforeFetch),
             webView.evaluatedScripts.end()))) {
        if (message.contains("responseId"))
            answers.emplace_back(message["responseId"].get<std::string>(), serialOf(message["responseData"]));
    }
    std::vector<std::pair<std::string, std::optional<int>>> expected;
    for (const Event& event : events) {
        const Entry& entry = entries.at(event.serial);
        if (entry.kind == Entry::Kind::Request && entry.callbackId && entry.handlerName != "silent")
            expected.emplace_back(*entry.callbackId, event.serial);
    }
    require(answers == expected, "each request with a callback id that is answered gets one answer, in order");
    return 0;
}
