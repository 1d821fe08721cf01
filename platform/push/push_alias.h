#pragma once

#include <cstdint>
#include <string_view>

namespace webshell {

// Result codes of a push alias request.
inline constexpr std::int32_t kAliasResultSet = 0;
inline constexpr std::int32_t kAliasResultTimedOut = 6002;
inline constexpr std::int32_t kAliasResultInvalidCharacter = 6003;
inline constexpr std::int32_t kAliasResultTooLong = 6004;

inline constexpr std::size_t kAliasMaximumBytes = 40;

// The push service's own check of an alias before it goes out:
// kAliasResultSet when the alias is acceptable, else the code that refuses
// it. An alias is at most 40 bytes of UTF-8 made of ASCII letters, ASCII
// digits, "_" and CJK Unified Ideographs (U+4E00 to U+9FFF).
std::int32_t checkAlias(std::string_view alias);

} // namespace webshell
