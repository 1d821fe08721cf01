/*
 * Table tests for decoding push payload text into a custom message or a remote notification. Each
 * case pairs a payload with the user info or fields it should yield, or with no value when
 * decoding must reject it. The cases cover member types, malformed or truncated JSON, trailing
 * text, bytes that are not UTF-8, an embedded NUL, the nesting limit and the payload size limit.
 */
#include "platform/push/push_payload.h"

#include "platform/json/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace webshell {
namespace {

// Builds depth opening brackets followed by depth closing ones, so nested(3) is "[[[]]]", an array
// nesting exactly depth deep.
std::string nested(int depth)
{
    return std::string(depth, '[') + std::string(depth, ']');
}

TEST(PushPayload, CustomMessageKeepsTheMembersPresent)
{
    const struct {
        std::string payload;
        OptionalJson userInfo;
    } cases[] = {
        { R"({"content":"hi"})", Json { { "content", "hi" } } },
        { R"({"content":"","title":"T","content_type":"text","extras":{"a":[1]},"x":1})",
            Json {
                { "content", "" }, { "title", "T" }, { "content_type", "text" }, { "extras", { { "a", { 1 } } } } } },
        { R"({"content":"你好"})", Json { { "content", "你好" } } },
        { R"({"title":"T"})", std::nullopt },
        { R"({"content":5})", std::nullopt },
        { R"({"content":"hi","title":null})", std::nullopt },
        { R"({"content":"hi","content_type":1})", std::nullopt },
        { R"({"content":"hi","extras":"x"})", std::nullopt },
        { R"(["content","hi"])", std::nullopt },
        { R"("hi")", std::nullopt },
        { "", std::nullopt },
        { "{", std::nullopt },
        { R"({"content":"hi"} trailing)", std::nullopt },
        { "{\"content\":\"\xff\"}", std::nullopt },
        { std::string("{\"content\":\"a\0b\"}", 17), std::nullopt },
        { R"({"content":"hi","extras":{"a":)" + nested(kMaxJSONNestingDepth - 2) + "}}",
            Json::parse(R"({"content":"hi","extras":{"a":)" + nested(kMaxJSONNestingDepth - 2) + "}}") },
        { R"({"content":"hi","extras":{"a":)" + nested(kMaxJSONNestingDepth - 1) + "}}", std::nullopt },
        { R"({"content":")" + std::string(kMaximumPayloadBytes, 'a') + "\"}", std::nullopt },
        { nested(100000), std::nullopt },
    };
    for (const auto& c : cases) {
        const auto message = decodeCustomMessage(c.payload);
        // Failures are labelled with at most the first 80 characters, since some payloads are
        // longer than kMaximumPayloadBytes.
        const std::string shown = c.payload.substr(0, 80);
        // ASSERT leaves the test on a mismatch, so the dereference of userInfo below only runs
        // when a value is expected.
        ASSERT_EQ(message.has_value(), c.userInfo.has_value()) << shown;
        if (message) {
            EXPECT_EQ(message->userInfo(), *c.userInfo) << shown;
        }
    }
}

TEST(PushPayload, RemoteNotificationNeedsAnAlertText)
{
    const auto full = decodeRemoteNotification(R"({"alert":"Hello","title":"T","badge":3})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->alert, "Hello");
    EXPECT_EQ(full->title, "T");
    // The whole parsed object is kept as payload, including members such as badge that have no
    // field of their own.
    EXPECT_EQ(full->payload, Json::parse(R"({"alert":"Hello","title":"T","badge":3})"));

    // An empty alert still counts, and a missing title decodes as no value rather than as an empty
    // string.
    const auto bare = decodeRemoteNotification(R"({"alert":""})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->title, std::nullopt);

    // Each payload lacks a text alert, has a title that is not text, is not an object or is not
    // JSON.
    for (const std::string payload :
        { R"({"title":"T"})", R"({"alert":1})", R"({"alert":"a","title":2})", "null", "[]", "", "\x00\x01" }) {
        EXPECT_FALSE(decodeRemoteNotification(payload)) << payload;
    }
}

} // namespace
} // namespace webshell
