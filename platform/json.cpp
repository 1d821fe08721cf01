/*
 * Turns an optional JSON value into console text: a string's raw text, otherwise compact JSON.
 */
#include "platform/json.h"

namespace webshell {

std::string describe(const OptionalJson& value)
{
    if (!value)
        return "(null)";
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string consoleText(const OptionalJson& value)
{
    if (value && value->is_string())
        return value->get<std::string>();
    return describe(value);
}

} // namespace webshell
