#pragma once
// A small text notation for entering notes from a printed score, one voice a string.
//
//   c d e f g a b      note names; "is" raises, "es" lowers (fis, bes, ees, aes)
//   ' ,                octave marks: c is the C below middle C (MIDI 48), c' is middle C
//   4 8. 16 32 2 1     durations, dots allowed; a duration stays until another is given
//   r                  rest; "r2.*4" is four bars of rest in 3/4
//   <c' e' g'>4        chord
//   ~                  tie into the next note of the same pitch
//   |                  bar check: must fall on a bar line (after the pickup)
//   \pp \p \mp \mf \f \ff   loudness of the following notes
//
// Pitches are absolute, so every note can be checked on its own against the score.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orbelo::demo {

struct Meter {
    int numerator = 4;
    int denominator = 4;
    std::int64_t pickup = 0; // ticks before the first bar line
};

struct Note {
    int pitch = 60;          // MIDI key number
    std::int64_t start = 0;  // ticks
    std::int64_t length = 0; // ticks, ties merged
    int velocity = 0;        // the loudness mark in force
    bool operator==(const Note&) const = default;
};

struct Voice {
    std::vector<Note> notes; // in start order, chord notes in written order
    std::int64_t end = 0;    // ticks of the whole voice, rests included
    std::string error;       // empty when the text was read without fault
};

inline constexpr int kTicksPerQuarter = 480;

std::int64_t barTicks(const Meter& m);

// Reads one voice. On a fault the error names the token and the bar, and the notes read
// before it are kept.
Voice parseVoice(std::string_view text, const Meter& meter);

// "C4", "F#5", "Bb2" (sharps for black keys) for a note list a reader compares with a score.
std::string pitchName(int pitch);

} // namespace orbelo::demo
