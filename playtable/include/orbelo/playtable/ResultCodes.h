#pragma once
// Result codes of the play table: 0 for success, negative for failure.

#include <cstdint>

namespace orbelo::playtable {

enum Result : std::int16_t {
    kOk = 0,
    kPositionOutside = -1, // the play position lies outside the play order
    kCannotOpen = -2,      // empty file name, or the file cannot be opened / created
    kCutEmpty = -5,        // Insert with an empty cut buffer
    kEndOfOrder = -10,     // an end of the play order was passed and repeat is off
    kOrderMismatch = -11,  // play order and candidates differ even after a rebuild
    kBadIndex = -20,       // index outside 0 .. entries - 1
    kHeader = -30,         // header not read / written in full, or not "ORBELO"
    kReadInfo = -31,
    kReadIndex = -32,
    kReadTable = -33,
    kReadEntry = -34,
    kWriteInfo = -41,
    kWriteIndex = -42,
    kWriteTable = -43,
    kWriteEntry = -44,
    kNoMemory = -99,
};

// A short English description of a result code (for tools; the program has its own texts).
const char* describeResult(int code);

} // namespace orbelo::playtable
