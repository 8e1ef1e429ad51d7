#pragma once
// Minimal JSON text output for the tools.

#include <string>
#include <string_view>

namespace orbelo::tools {

// `text` (UTF-8) as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

} // namespace orbelo::tools
