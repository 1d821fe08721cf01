#include "shell/page_json.h"

namespace webshell {

OptionalJson readJSONText(const OptionalJson& data)
{
    if (!data || !data->is_string())
        return std::nullopt;
    Json value = Json::parse(data->get_ref<const std::string&>(), nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded() || !(value.is_object() || value.is_array()))
        return std::nullopt;
    return value;
}

} // namespace webshell
