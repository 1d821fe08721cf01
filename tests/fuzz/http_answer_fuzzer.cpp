// Feeds the HTTP answer rules with arbitrary answers. An input is
// "<status code>\n<content type>\n<body>"; an empty content-type line stands
// for an answer without that header, and an input without the two lines is a
// body answered with 200 and "application/json".

#include "platform/http/http_answer.h"
#include "tests/fuzz/fuzz_check.h"

#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;

namespace {

struct Answer {
    int statusCode = 200;
    std::optional<std::string> contentType = "application/json";
    std::string_view body;
};

Answer splitAnswer(std::string_view input)
{
    Answer answer;
    auto firstEnd = input.find('\n');
    auto secondEnd = firstEnd == std::string_view::npos ? firstEnd : input.find('\n', firstEnd + 1);
    if (secondEnd == std::string_view::npos) {
        answer.body = input;
        return answer;
    }
    std::string_view status = input.substr(0, firstEnd);
    std::from_chars(status.data(), status.data() + status.size(), answer.statusCode);
    std::string_view type = input.substr(firstEnd + 1, secondEnd - firstEnd - 1);
    answer.contentType = type.empty() ? std::nullopt : std::optional<std::string>(type);
    answer.body = input.substr(secondEnd + 1);
    return answer;
}

// The media type alone, lower-cased, without parameters or surrounding white
// space, as the answer rules compare it.
std::string mediaTypeOf(std::string_view contentType)
{
    static constexpr std::string_view kSpace = " \t\r\n\f\v";
    std::string_view type = contentType.substr(0, contentType.find(';'));
    auto start = type.find_first_not_of(kSpace);
    if (start == std::string_view::npos)
        return {};
    type = type.substr(start, type.find_last_not_of(kSpace) + 1 - start);
    std::string lower;
    for (char c : type)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::set<std::string> accepted { "application/json", "text/json", "text/plain", "text/html" };
    Answer answer = splitAnswer({ reinterpret_cast<const char*>(data), size });

    HttpAnswerOutcome outcome = decodeHttpAnswer(answer.statusCode, answer.contentType, answer.body, accepted);

    const bool statusOK = answer.statusCode >= 200 && answer.statusCode <= 299;
    const bool emptyBody = answer.body.empty() || answer.body == " ";
    const bool typeOK = (answer.contentType && accepted.count(mediaTypeOf(*answer.contentType))) || answer.body.empty();

    if (auto* failure = std::get_if<HttpAnswerFailure>(&outcome)) {
        require(!failure->reason.empty(), "a failure carries a reason");
        require(!statusOK || !typeOK || !emptyBody, "an empty body with an accepted type never fails");
        return 0;
    }
    const auto& success = std::get<HttpAnswerSuccess>(outcome);
    require(statusOK, "only a status code from 200 to 299 succeeds");
    require(typeOK, "a non-empty body succeeds only with an accepted content type");
    require(success.answer.has_value() != emptyBody, "an empty body, and only that, gives no answer");
    if (success.answer) {
        require(success.answer->is_object() || success.answer->is_array(), "the top level is an object or an array");
        // The console form of the answer is valid JSON that reads back as the
        // same value.
        std::string text = describe(success.answer);
        Json again = Json::parse(text, nullptr, false);
        require(!again.is_discarded() && again == *success.answer, "the console form reads back as the answer");
    }
    return 0;
}
