#pragma once
// Byte limits on UTF-8 text.

#include <cstddef>
#include <string_view>

namespace orbelo::base {

// The longest prefix of `text` of at most `limit` bytes that does not end inside a UTF-8
// sequence: a view into `text`, valid as long as it is.
std::string_view cutUtf8(std::string_view text, std::size_t limit);

} // namespace orbelo::base
