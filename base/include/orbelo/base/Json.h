#pragma once
// JSON text output.

#include <string>
#include <string_view>

namespace orbelo::base {

// `text` as a JSON string literal, quotes included: quote and backslash escaped, control
// characters as \n, \r, \t or \u00XX. Other bytes pass unchanged, so `text` must be UTF-8
// for the result to be valid JSON.
std::string jsonString(std::string_view text);

} // namespace orbelo::base
