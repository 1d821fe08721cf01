#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace webshell {

using Json = nlohmann::json;

// A value that may be absent altogether, which the page protocol tells apart
// from a JSON null.
using OptionalJson = std::optional<Json>;

// The member `name` of an object; none when the value is absent, is not an
// object or has no such member.
const Json* findMember(const Json& object, const char* name);
const Json* findMember(const OptionalJson& object, const char* name);

// The console text form of a value: compact JSON, "(null)" when absent.
std::string describe(const OptionalJson& value);

// A value as a log line that shows an object by its description shows it: a
// text as it is, without quotes or escapes; anything else as describe().
std::string consoleText(const OptionalJson& value);

} // namespace webshell
