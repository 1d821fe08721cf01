/*
 * Reads page data that holds a JSON object or array written as text.
 */
#include "shell/page_json.h"

#include "platform/json/json_reader.h"

namespace webshell {

OptionalJson readJSONText(const OptionalJson& data)
{
    if (!data || !data->is_string())
        return std::nullopt;
    return readJSONObjectOrArray(data->get_ref<const std::string&>());
}

} // namespace webshell
