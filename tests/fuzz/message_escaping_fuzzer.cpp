// Escapes arbitrary text, and the JSON text of a message that carries it, for
// delivery in the page, and checks the result with a decoder of JavaScript
// single-quoted string literals written here: the escaped text must be one
// whole literal body, hold no raw line terminator, and evaluate back to the
// text it was made from.

#include "shell/bridge/message_escaping.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/script_literal.h"

#include "platform/json/json.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

using namespace webshell;
using fuzz::require;
using webshell::testing::decodeSingleQuotedLiteral;

namespace {

void checkEscaping(std::string_view text)
{
    const std::string escaped = escapeMessageForScript(text);
    const auto decoded = decodeSingleQuotedLiteral(escaped);
    require(decoded.has_value(), "the escaped text is the body of one single-quoted literal without raw line ends");
    require(*decoded == text, "the literal evaluates to the text it was made from");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    checkEscaping(text);

    // The text as the bridge sends it: a message whose data holds it, in
    // compact JSON with any byte that is not UTF-8 replaced.
    const Json message { { "handlerName", "sendImageURL" }, { "data", { { "imageURL", text } } } };
    const std::string messageJSON = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    checkEscaping(messageJSON);
    const Json delivered = Json::parse(*decodeSingleQuotedLiteral(escapeMessageForScript(messageJSON)));
    require(delivered == Json::parse(messageJSON), "the page reads the message the shell sent");
    return 0;
}
