#pragma once

#include "platform/json/json.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

namespace webshell {

// What the HTTP client makes of an answer that arrived: success with a decoded
// value (or none), or a failure with its reason.
struct HttpAnswerSuccess {
    OptionalJson answer;
};
struct HttpAnswerFailure {
    std::string reason;
};
using HttpAnswerOutcome = std::variant<HttpAnswerSuccess, HttpAnswerFailure>;

// Applies the answer rules: status 200 to 299; a content type (parameters
// ignored) among the accepted ones unless the body is empty; an empty body or
// a single space is a success without a value; otherwise JSON whose top level
// is an object or an array.
HttpAnswerOutcome decodeHttpAnswer(int statusCode, const std::optional<std::string>& contentType, std::string_view body,
    const std::set<std::string>& acceptedContentTypes);

} // namespace webshell
