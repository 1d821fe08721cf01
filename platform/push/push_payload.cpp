/*
 * Decodes push payloads into CustomMessage or RemoteNotification. Both decoders first require an
 * in-limit payload that parses to a JSON object. Each then requires one text member and
 * type-checks the optional members, and any mismatch yields nothing. Exceptions are caught at the
 * function boundary, so the noexcept promise holds.
 */
#include "platform/push/push_payload.h"

#include "platform/json/json_reader.h"

namespace webshell {

namespace {

// A JSON object within the size and nesting limits, or nothing.
std::optional<Json> parseObject(std::string_view payload)
{
    // Checked before parsing, so an oversized payload never reaches the JSON reader.
    if (payload.size() > kMaximumPayloadBytes)
        return std::nullopt;
    // The reader may also return an array, which the next check refuses.
    auto value = readJSONObjectOrArray(payload);
    if (!value || !value->is_object())
        return std::nullopt;
    return value;
}

// Reads an optional text member into `out`; false when it is there but not
// a text.
bool readOptionalText(const Json& object, const char* key, std::optional<std::string>& out)
{
    const auto it = object.find(key);
    // An absent key is accepted and leaves `out` untouched; only a present key of another type
    // fails.
    if (it == object.end())
        return true;
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

} // namespace

Json CustomMessage::userInfo() const
{
    // Uses the payload's own member names, so the result has the same shape as the payload it came
    // from, minus unknown members.
    Json info = { { "content", content } };
    if (title)
        info["title"] = *title;
    if (contentType)
        info["content_type"] = *contentType;
    if (extras)
        info["extras"] = *extras;
    return info;
}

std::optional<CustomMessage> decodeCustomMessage(std::string_view payload) noexcept
try {
    const auto object = parseObject(payload);
    if (!object)
        return std::nullopt;
    const Json* content = findMember(object, "content");
    if (!content || !content->is_string())
        return std::nullopt;

    CustomMessage message { content->get<std::string>(), {}, {}, {} };
    if (!readOptionalText(*object, "title", message.title)
        || !readOptionalText(*object, "content_type", message.contentType))
        return std::nullopt;
    // Absent extras are fine, but present extras must be an object, or the whole message is
    // refused.
    if (const Json* extras = findMember(object, "extras")) {
        if (!extras->is_object())
            return std::nullopt;
        message.extras = *extras;
    }
    return message;
} catch (...) {
    // Only allocation can throw here.
    return std::nullopt;
}

std::optional<RemoteNotification> decodeRemoteNotification(std::string_view payload) noexcept
try {
    auto object = parseObject(payload);
    if (!object)
        return std::nullopt;
    const Json* alert = findMember(object, "alert");
    if (!alert || !alert->is_string())
        return std::nullopt;

    RemoteNotification notification { alert->get<std::string>(), {}, {} };
    if (!readOptionalText(*object, "title", notification.title))
        return std::nullopt;
    // The whole object, including alert and title, travels as the payload; it is moved because it
    // is not used afterwards.
    notification.payload = std::move(*object);
    return notification;
} catch (...) {
    return std::nullopt;
}

} // namespace webshell
