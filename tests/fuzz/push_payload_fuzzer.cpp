// Decodes arbitrary bytes as the push service's custom messages and
// notifications, the two payloads that arrive from the network. A decoded
// payload must hold what the bytes said, within the size and depth bounds,
// and its console form must be printable.

#include "platform/json/json_reader.h"
#include "platform/push/push_payload.h"
#include "tests/fuzz/fuzz_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

// How deep the values of a JSON text nest: 1 for a flat object.
int nesting(const Json& value)
{
    int deepest = 0;
    if (value.is_structured()) {
        for (const Json& member : value)
            deepest = std::max(deepest, nesting(member));
        return deepest + 1;
    }
    return 0;
}

// The member as an optional text, as the payload holds it.
std::optional<std::string> textMember(const Json& object, const char* name)
{
    if (!object.contains(name))
        return std::nullopt;
    return object[name].get<std::string>();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    const auto message = decodeCustomMessage(payload);
    const auto notification = decodeRemoteNotification(payload);
    if (!message && !notification)
        return 0;

    require(payload.size() <= kMaximumPayloadBytes, "no payload above the size bound is decoded");
    const Json object = Json::parse(payload);
    require(object.is_object(), "only an object is decoded");
    require(nesting(object) <= kMaxJSONNestingDepth, "no payload beyond the depth bound is decoded");

    if (message) {
        require(object["content"] == message->content, "the content is the payload's");
        require(textMember(object, "title") == message->title, "the title is the payload's");
        require(textMember(object, "content_type") == message->contentType, "the content type is the payload's");
        require(message->extras == (object.contains("extras") ? OptionalJson(object["extras"]) : std::nullopt),
            "the extras are the payload's");
        static_cast<void>(describe(message->userInfo()));
    }
    if (notification) {
        require(object["alert"] == notification->alert, "the alert is the payload's");
        require(textMember(object, "title") == notification->title, "the title is the payload's");
        require(notification->payload == object, "the notification carries the whole payload");
    }
    return 0;
}
