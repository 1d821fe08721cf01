/*
 * Tests findMember, which returns a pointer to member "a" only when the value is an object holding
 * that key. A member whose value is null still counts as found. An absent value, an array, a text
 * or a null gives nullptr.
 */
#include "platform/json/json.h"

#include <gtest/gtest.h>

namespace webshell {
namespace {

TEST(FindMember, FindsOnlyAMemberOfAnObject)
{
    const struct {
        const char* name;
        OptionalJson value;
        OptionalJson member;
    } cases[] = {
        { "present", Json { { "a", 1 } }, Json(1) },
        { "present as null", Json { { "a", nullptr } }, Json(nullptr) },
        { "missing", Json { { "b", 1 } }, std::nullopt },
        { "absent value", std::nullopt, std::nullopt },
        { "array", Json::array({ "a" }), std::nullopt },
        { "text", Json("a"), std::nullopt },
        { "null", Json(nullptr), std::nullopt },
    };
    for (const auto& c : cases) {
        const Json* found = findMember(c.value, "a");
        EXPECT_EQ(found ? OptionalJson(*found) : std::nullopt, c.member) << c.name;
        if (c.value) {
            const Json* direct = findMember(*c.value, "a");
            // Both overloads must give the same pointer, so the optional overload points into the
            // held value itself.
            EXPECT_EQ(direct, found) << c.name;
        }
    }
}

} // namespace
} // namespace webshell
