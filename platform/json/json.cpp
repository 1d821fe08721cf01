/*
 * Looks up object members and renders optional JSON values as console text.
 */
#include "platform/json/json.h"

namespace webshell {

const Json* findMember(const Json& object, const char* name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    // The pointer points into the object and is valid only while that member exists.
    return found == object.end() ? nullptr : &*found;
}

const Json* findMember(const OptionalJson& object, const char* name)
{
    return object ? findMember(*object, name) : nullptr;
}

std::string describe(const OptionalJson& value)
{
    if (!value)
        return "(null)";
    // An indent of -1 gives one line, and invalid UTF-8 is replaced instead of throwing.
    return value->dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string consoleText(const OptionalJson& value)
{
    if (value && value->is_string())
        return value->get<std::string>();
    return describe(value);
}

} // namespace webshell
