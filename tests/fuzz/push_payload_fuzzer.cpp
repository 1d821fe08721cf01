// Feeds arbitrary bytes to the decoders of what arrives on a device's push
// topics, and prints what they accept as the console would.

#include "platform/json.h"
#include "platform/push_payload.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view payload(reinterpret_cast<const char*>(data), size);
    if (const auto message = webshell::decodeCustomMessage(payload))
        static_cast<void>(webshell::describe(message->userInfo()));
    if (const auto notification = webshell::decodeRemoteNotification(payload)) {
        if (!notification->payload.is_object())
            __builtin_trap();
        static_cast<void>(webshell::describe(notification->payload));
    }
    return 0;
}
