/*
 * Builds a standard MIDI file in memory that lasts about `seconds`. It first counts how many bars
 * the alternating tempos need to cover that time. A conductor track then gets one tempo event at
 * the start of each bar, and 16 channel tracks each get a program change and an unbroken run of
 * 32nd notes. All of this is packed as format 1 at 480 ticks per quarter note.
 */
#include "DenseSong.h"

#include "orbelo/smf/Writer.h"

namespace orbelo::seq::bench {
namespace {

constexpr int kPpq = 480;
constexpr int kThirtySecond = kPpq / 8;
constexpr int kBar = kPpq * 4;

} // namespace

std::vector<std::uint8_t> denseSong(double seconds) {
    // Bars alternate between 100 and 140 bpm.
    const std::uint32_t tempos[2] = {600000, 428571};
    int bars = 0;
    // Adds bars until their total reaches `seconds`: for 4 s, bar 0 ends at 2.4 s and bar 1 at
    // about 4.11 s, giving 2 bars. 0 s gives no bars.
    for (double t = 0; t < seconds; ++bars)
        t += 4 * tempos[bars % 2] / 1e6;

    std::vector<smf::Bytes> tracks;
    smf::TrackWriter conductor;
    for (int bar = 0; bar < bars; ++bar)
        conductor.tempo(std::int64_t{bar} * kBar, tempos[bar % 2]);
    tracks.push_back(conductor.body());

    // 1920 ticks per bar over 60 ticks per note is 32 notes a bar.
    const int notes = bars * kBar / kThirtySecond;
    for (int ch = 0; ch < 16; ++ch) {
        smf::TrackWriter t;
        t.event(0, {static_cast<std::uint8_t>(0xC0 | ch), static_cast<std::uint8_t>(ch * 5)});
        const int offset = ch; // spread the channels over a few ticks
        for (int i = 0; i < notes; ++i) {
            // Keys cycle within 48..83.
            const std::uint8_t key = static_cast<std::uint8_t>(48 + (i * 7 + ch * 3) % 36);
            const std::int64_t on = std::int64_t{i} * kThirtySecond + offset;
            t.event(on, {static_cast<std::uint8_t>(0x90 | ch), key, 0x50});
            // Each note ends 8 ticks before the next starts, so it sounds for 52 ticks.
            t.event(on + kThirtySecond - 8, {static_cast<std::uint8_t>(0x80 | ch), key, 0x40});
        }
        tracks.push_back(t.body());
    }
    return smf::file(1, kPpq, tracks);
}

} // namespace orbelo::seq::bench
