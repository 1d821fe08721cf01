#include "platform/http/http_answer.h"

#include "platform/json/json_reader.h"
#include "platform/text/text_case.h"

#include <algorithm>
#include <cctype>

namespace webshell {

namespace {

// The media type alone, lower-cased, without parameters or white space.
std::string mediaType(const std::string& contentType)
{
    std::string type = contentType.substr(0, contentType.find(';'));
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    type.erase(type.begin(), std::find_if(type.begin(), type.end(), notSpace));
    type.erase(std::find_if(type.rbegin(), type.rend(), notSpace).base(), type.end());
    return asciiLowercased(type);
}

} // namespace

HttpAnswerOutcome decodeHttpAnswer(int statusCode, const std::optional<std::string>& contentType, std::string_view body,
    const std::set<std::string>& acceptedContentTypes)
{
    if (statusCode < 200 || statusCode > 299)
        return HttpAnswerFailure { "Request failed: unacceptable status code " + std::to_string(statusCode) };

    const bool accepted = contentType && acceptedContentTypes.count(mediaType(*contentType));
    if (!accepted && !body.empty())
        return HttpAnswerFailure { "Request failed: unacceptable content type " + contentType.value_or("(none)") };

    if (body.empty() || body == " ")
        return HttpAnswerSuccess { std::nullopt };

    // The reader bounds the nesting, so that an answer cannot exhaust the
    // stack of whoever walks the decoded value.
    std::optional<Json> value = readJSONObjectOrArray(body);
    if (!value)
        return HttpAnswerFailure { "The data couldn't be read because it isn't in the correct format." };
    return HttpAnswerSuccess { std::move(value) };
}

} // namespace webshell
