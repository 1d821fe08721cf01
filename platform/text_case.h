#pragma once

#include <string>
#include <string_view>

namespace webshell {

// ASCII letters only: for the words of protocols (URL schemes, hosts, media
// types), which compare so whatever the user's language.
std::string asciiLowercased(std::string_view text);
bool equalsIgnoringASCIICase(std::string_view a, std::string_view b);

// The Unicode lower case of a UTF-8 text, the same in every locale, for a
// name that a user gave: "Ä" becomes "ä", "İ" becomes "i̇", and a capital
// sigma at the end of a word "ς". Bytes that are not UTF-8 stay as they are.
std::string lowercased(std::string_view text);

} // namespace webshell
