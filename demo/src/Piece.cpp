/*
 * Turns a Piece into Standard MIDI File bytes and into a plain-text note list. renderPiece parses
 * every voice of every part with parseVoice and requires all voices to end on the same tick. It
 * then builds a conductor track holding names, time and key signature, and a tempo with an
 * optional closing slowdown. After that comes one track per part with its set-up controllers,
 * accented notes and optional sustain pedal. Voices are parsed into one flat list in part order,
 * and a running index reads them back in that same order. noteList parses the same text on its own
 * and prints the notes of the first bars sorted by time.
 */
#include "Piece.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>

namespace orbelo::demo {

namespace {

using smf::TrackBuilder;

// Each int is narrowed to one byte, so callers mask any value that could leave 0-255 before
// passing it in.
Bytes bytes(std::initializer_list<int> values) {
    Bytes b;
    for (int v : values)
        b.push_back(static_cast<std::uint8_t>(v));
    return b;
}

// Tempo meta value in microseconds per quarter, rounded: 72 bpm gives 60,000,000 / 72 = 833,333.3,
// stored as 833333. bpm must be above zero.
std::uint32_t microsPerQuarter(double bpm) {
    return static_cast<std::uint32_t>(std::lround(60'000'000.0 / bpm));
}

// A light metric accent: the first beat of a bar a little louder, off-beats a little softer.
int accent(const Meter& m, std::int64_t tick) {
    const std::int64_t bar = barTicks(m);
    // A beat is the denominator's note value in ticks: 480 in 4/4, 240 in 3/8.
    const std::int64_t beat = std::int64_t{kTicksPerQuarter} * 4 / m.denominator;
    const std::int64_t since = tick - m.pickup;
    // Notes in the pickup get no accent, and bar lines are counted from the end of the pickup.
    if (since < 0)
        return 0;
    // +6 on the first beat of a bar, +2 on other beats, -3 between beats; in 4/4 a sixteenth at
    // tick 120 gets -3.
    if (since % bar == 0)
        return 6;
    if (since % beat == 0)
        return 2;
    return -3;
}

} // namespace

// Stops at the first voice that fails to parse, or whose end differs from the very first voice
// read in any part. It then returns only the error, prefixed with the part's name, and midi stays
// empty.
Rendered renderPiece(const Piece& piece) {
    Rendered out;
    std::vector<Voice> voices;
    for (const auto& part : piece.parts) {
        for (const auto& text : part.voices) {
            voices.push_back(parseVoice(text, piece.meter));
            if (!voices.back().error.empty()) {
                out.error = part.name + ": " + voices.back().error;
                return out;
            }
            if (voices.back().end != voices.front().end) {
                out.error = part.name + ": voice ends at tick " +
                            std::to_string(voices.back().end) + ", the first at " +
                            std::to_string(voices.front().end);
                return out;
            }
        }
    }
    const std::int64_t end = voices.empty() ? 0 : voices.front().end;
    const std::int64_t bar = barTicks(piece.meter);
    // Let the last chord ring before the tracks end.
    const std::int64_t tail = kTicksPerQuarter * 2;
    // Every track is closed two quarters (960 ticks) after the music ends.
    out.endTick = end + tail;

    std::vector<Bytes> tracks;
    TrackBuilder conductor;
    conductor.meta(0, 0x03, piece.trackTitle);
    conductor.meta(0, 0x01, piece.composer);
    conductor.meta(0, 0x02, std::string_view("Public domain"));
    // Time-signature denominator as a power of two: 4 gives 2 and 8 gives 3. A denominator that is
    // not a power of two rounds up to the next one.
    int denominatorPower = 0;
    while ((1 << denominatorPower) < piece.meter.denominator)
        ++denominatorPower;
    // 24 and 8 are the SMF time-signature fields for MIDI clocks per metronome click and
    // thirty-seconds per quarter.
    conductor.meta(0, 0x58, bytes({piece.meter.numerator, denominatorPower, 24, 8}));
    // Key signature: sharps as a signed byte, so -1 flat becomes 0xFF, then 1 for minor or 0 for
    // major.
    conductor.meta(0, 0x59, bytes({piece.keySharps & 0xFF, piece.minorKey ? 1 : 0}));
    conductor.tempo(0, microsPerQuarter(piece.bpm));
    // Only pieces at least two bars long slow down: 93% tempo from the second-last bar and 82% in
    // the last.
    if (piece.ritardando && end >= 2 * bar) {
        // Start of the bar that holds the last tick, end-1. With pickup 0 and an end of exactly 22
        // bars this gives 21 bars, so an end on a bar line picks the bar before it, not the empty
        // one after.
        const std::int64_t lastBar =
            piece.meter.pickup + ((end - piece.meter.pickup - 1) / bar) * bar;
        conductor.tempo(lastBar - bar, microsPerQuarter(piece.bpm * 0.93));
        conductor.tempo(lastBar, microsPerQuarter(piece.bpm * 0.82));
    }
    tracks.push_back(conductor.body(out.endTick));

    // Walks the flat voices list in the same part-then-voice order it was filled in, one step per
    // voice of each part.
    std::size_t v = 0;
    for (const auto& part : piece.parts) {
        TrackBuilder t;
        // The channel is masked to 0-15 and the data values below to 0-127, so out-of-range
        // settings wrap instead of forming status bytes. The controllers sent are 121 reset all,
        // then the program change, 7 volume, 10 pan, 91 reverb and 93 chorus set to 0.
        const int ch = part.channel & 0x0F;
        t.meta(0, 0x03, part.name);
        t.add(0, TrackBuilder::Setup, bytes({0xB0 | ch, 121, 0}));
        t.add(0, TrackBuilder::Setup, bytes({0xC0 | ch, part.program & 0x7F}));
        t.add(0, TrackBuilder::Setup, bytes({0xB0 | ch, 7, part.volume & 0x7F}));
        t.add(0, TrackBuilder::Setup, bytes({0xB0 | ch, 10, part.pan & 0x7F}));
        t.add(0, TrackBuilder::Setup, bytes({0xB0 | ch, 91, part.reverb & 0x7F}));
        t.add(0, TrackBuilder::Setup, bytes({0xB0 | ch, 93, 0}));

        std::set<std::int64_t> pedalBars;
        for (std::size_t k = 0; k < part.voices.size(); ++k, ++v) {
            for (const Note& n : voices[v].notes) {
                // The floor is 1 because in MIDI a note-on with velocity 0 means note-off. The
                // ceiling of 127 is the largest data value.
                const int vel =
                    std::clamp(n.velocity + part.loudness + accent(piece.meter, n.start), 1, 127);
                // Sounding length is the written length times gate, never below one tick: a
                // 480-tick quarter with gate 0.9 sounds 432 ticks, leaving a gap before the next
                // note.
                const auto sounding = std::max<std::int64_t>(
                    1, static_cast<std::int64_t>(std::llround(n.length * part.gate)));
                t.note(n.start, sounding, ch, n.pitch, vel);
                const std::int64_t since = n.start - piece.meter.pickup;
                // A pedal bar is one where a note below middle C (60) starts exactly on a bar line
                // after the pickup. The set drops duplicates from chords and from several voices.
                if (part.pedal && n.pitch < 60 && since >= 0 && since % bar == 0)
                    pedalBars.insert(since / bar);
            }
        }
        // Pedal down just after the bass note, up just before the next bar line.
        for (std::int64_t b : pedalBars) {
            const std::int64_t start = piece.meter.pickup + b * bar;
            // Pedal goes down 30 ticks after the bar line, so the bass note is struck first, and
            // up 30 ticks before the next bar line. In the last bar it lifts 30 ticks before end +
            // 480, inside the tail.
            t.add(start + kTicksPerQuarter / 16, TrackBuilder::Control,
                  bytes({0xB0 | ch, 64, 127}));
            t.add(std::min(start + bar, end + tail / 2) - kTicksPerQuarter / 16,
                  TrackBuilder::Control, bytes({0xB0 | ch, 64, 0}));
        }
        tracks.push_back(t.body(out.endTick));
    }
    // Called with 1 and 480 ticks a quarter; the conductor is the first track of the list.
    out.midi = smf::file(1, kTicksPerQuarter, tracks);
    return out;
}

// Parse errors are not reported here; only the notes read before an error are listed.
std::string noteList(const Piece& piece, int bars) {
    struct Line {
        std::int64_t start;
        std::size_t part;
        int pitch;
        std::int64_t length;
    };
    std::vector<Line> lines;
    const std::int64_t bar = barTicks(piece.meter);
    // Keeps notes that start before the end of bar `bars` counted after the pickup, so pickup
    // notes are always included.
    const std::int64_t limit = piece.meter.pickup + bars * bar;
    for (std::size_t p = 0; p < piece.parts.size(); ++p) {
        for (const auto& text : piece.parts[p].voices) {
            const Voice voice = parseVoice(text, piece.meter);
            for (const Note& n : voice.notes)
                if (n.start < limit)
                    lines.push_back({n.start, p, n.pitch, n.length});
        }
    }
    // Ties in start and part are ordered by pitch, so chord notes list low to high. The sort is
    // stable, so fully equal keys keep parse order.
    std::stable_sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) {
        return std::tie(a.start, a.part, a.pitch) < std::tie(b.start, b.part, b.pitch);
    });
    const std::int64_t beat = std::int64_t{kTicksPerQuarter} * 4 / piece.meter.denominator;
    std::string out;
    char buf[160];
    for (const Line& l : lines) {
        const std::int64_t since = l.start - piece.meter.pickup;
        // The pickup is bar 0.
        const std::int64_t barNo = since < 0 ? 0 : since / bar + 1;
        // A pickup note is placed as if at the end of a full bar. In 3/4 with a 480-tick pickup, a
        // note at tick 0 has since -480; for a 1440-tick bar its beat is 1 + 960/480 = 3.
        const std::int64_t inBar = since < 0 ? since + bar : since % bar;
        // The beat column is 1 + position/beat, so tick 120 in 4/4 prints 1.25. Length is shown in
        // sixteenths of 120 ticks, so an eighth prints 2.00. snprintf cuts any line longer than
        // the buffer.
        std::snprintf(buf, sizeof buf, "%3lld.%-5.2f %-14s %-4s %5.2f\n",
                      static_cast<long long>(barNo), 1.0 + static_cast<double>(inBar) / beat,
                      piece.parts[l.part].name.c_str(), pitchName(l.pitch).c_str(),
                      static_cast<double>(l.length) / (kTicksPerQuarter / 4));
        out += buf;
    }
    return out;
}

} // namespace orbelo::demo
