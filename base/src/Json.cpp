/*
 * Wraps text in double quotes as a JSON string literal, escaping quotes, backslashes and control
 * bytes, while bytes at or above 0x20, UTF-8 included, pass through unchanged.
 */
#include "orbelo/base/Json.h"

#include <cstdio>

namespace orbelo::base {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        // Compares as unsigned so bytes of 0x80 and up stay above 0x20 and are kept, not escaped
        // as control bytes.
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    out += '"';
    return out;
}

} // namespace orbelo::base
