#pragma once

#include "platform/json/json.h"

#include <string>

namespace webshell {

// The application's preferences: a persistent key-value store that keeps each
// value's JSON type.
class Preferences {
public:
    virtual ~Preferences() = default;

    virtual OptionalJson objectForKey(const std::string& key) const = 0;
    virtual void setObject(const Json& value, const std::string& key) = 0;
};

} // namespace webshell
