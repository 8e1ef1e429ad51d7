#pragma once
// A demo piece: its score (voices in the notation of Notation.h), how each part sounds,
// and its entry in the demo play list.

#include "Notation.h"

#include "orbelo/smf/Writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orbelo::demo {

using smf::Bytes;

struct Part {
    std::string name;   // track name
    int program = 0;    // General MIDI program, 0-based
    int channel = 0;    // 0-15, never 9 (drums)
    int volume = 100;   // controller 7
    int pan = 64;       // controller 10
    int reverb = 40;    // controller 91
    int loudness = 0;   // added to every velocity of the part
    double gate = 0.92; // sounding share of each written length
    bool pedal = false; // sustain pedal through every bar that starts with a bass note
    std::vector<std::string> voices;
};

struct Piece {
    std::string file;       // file name of the MIDI file
    std::string title;      // entry title in the play list (Japanese)
    std::string trackTitle; // sequence name in the MIDI file (ASCII)
    std::string composer;   // ASCII, written as a text event
    Meter meter;
    int bpm = 90;      // quarter notes a minute
    int keySharps = 0; // key signature: sharps (negative: flats)
    bool minorKey = false;
    bool ritardando = true; // broaden the last two bars
    std::int16_t group = 1;
    std::int16_t priority = 1;
    std::vector<Part> parts;
};

// The five pieces of the demo list, in list order.
std::vector<Piece> demoPieces();

struct Rendered {
    Bytes midi;
    std::int64_t endTick = 0;
    std::string error; // a voice that could not be read, or voices of unequal length
};

Rendered renderPiece(const Piece& piece);

// The notes of a piece's first bars, one line each, sorted by time:
// "bar.beat  part  pitch  length" (length in sixteenths), for comparing with the score.
std::string noteList(const Piece& piece, int bars);

} // namespace orbelo::demo
