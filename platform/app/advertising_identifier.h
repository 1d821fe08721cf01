#pragma once

#include <optional>
#include <string>

namespace webshell {

class AdvertisingIdentifier {
public:
    virtual ~AdvertisingIdentifier() = default;

    // The identifier as an upper-case UUID text, or nothing when the platform
    // has none.
    virtual std::optional<std::string> identifier() = 0;
};

} // namespace webshell
