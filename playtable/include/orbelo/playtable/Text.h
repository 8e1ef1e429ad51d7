#pragma once
// Text of entries and files: stored as bytes; valid UTF-8 is UTF-8, anything else is CP932
// (files made on Japanese Windows systems).

#include <cstddef>
#include <string>
#include <string_view>

namespace orbelo::playtable {

bool isValidUtf8(std::string_view bytes);

// Stored bytes as UTF-8 text: valid UTF-8 unchanged, anything else decoded from CP932
// (a byte CP932 cannot map becomes U+FFFD).
std::string decodeText(std::string_view bytes);

// The longest prefix of at most `limit` bytes that does not end inside a character: inside
// a UTF-8 sequence when the text is UTF-8, inside a CP932 double-byte character otherwise.
std::string_view cutText(std::string_view bytes, std::size_t limit);

// True when byte `b` starts a CP932 double-byte character.
inline bool isCp932Lead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9f) || (b >= 0xe0 && b <= 0xfc);
}

} // namespace orbelo::playtable
