// Feeds arbitrary bytes to the reader of the JSON texts that pages send, and
// prints what it accepts as the console would.

#include "platform/json/json.h"
#include "platform/json/json_reader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto value = webshell::readJSONObjectOrArray(std::string_view(reinterpret_cast<const char*>(data), size));
    if (value) {
        if (!value->is_object() && !value->is_array())
            __builtin_trap();
        static_cast<void>(webshell::describe(value));
    }
    return 0;
}
