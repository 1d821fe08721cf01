#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace webshell {

// How many characters of one value a log line shows.
inline constexpr std::size_t kLogValueLimit = 500;

enum class LogLineFeeds {
    Escaped,
    // For a text whose line feeds are the log's own layout, such as
    // pretty-printed JSON, in which a value's line feeds are escaped already.
    Kept,
};

// The form in which a value from outside (page data, backend answers, push
// contents, user ids, file names, error texts) goes into a log line. Control
// characters (C0, DEL, C1) and the Unicode line and paragraph separators are
// written as visible escapes, and so is every byte that is not part of valid
// UTF-8: a value can neither start a line of its own nor put raw bytes into
// the log. A value longer than kLogValueLimit characters is cut at a
// character boundary and marked with the number of bytes cut. Backslashes
// stay as they are, so JSON texts keep their own escapes readable.
std::string formatLogValue(std::string_view value, LogLineFeeds lineFeeds = LogLineFeeds::Escaped);

} // namespace webshell
