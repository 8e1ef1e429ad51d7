#pragma once
// A Standard MIDI File read into one merged, time-ordered event list with its tempo map.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace orbelo::seq {

// Microseconds on the song's own timeline (at the file's tempo, speed factor 1).
using SongMicros = std::int64_t;

// Song times are clamped here, so a file of huge delta times is a long song and every sum
// and product of times stays far from overflow.
constexpr SongMicros kMaxSongMicros = SongMicros{1} << 52;

enum class EventKind : std::uint8_t {
    Channel,    // a channel voice or mode message, sent to the output
    Sysex,      // F0 ... (or the raw bytes of an F7 escape), sent to the output
    Tempo,      // meta 51, microseconds per quarter note in the three bytes
    EndOfTrack, // meta 2F
    Meta,       // any other meta event (texts, markers...)
};

struct SongEvent {
    std::int64_t tick = 0;    // on the merged timeline (format 2: tracks one after another)
    SongMicros time = 0;      // song time of the tick
    std::uint32_t offset = 0; // message bytes in Song::bytes (meta: its data)
    std::uint32_t size = 0;
    EventKind kind = EventKind::Channel;
    std::uint8_t metaType = 0;
    std::uint16_t track = 0;

    bool isMessage() const { return kind == EventKind::Channel || kind == EventKind::Sysex; }
};

// Ticks <-> song time. Musical (PPQN) divisions follow the tempo changes; SMPTE divisions
// run at a fixed number of ticks a second and ignore tempo changes for timing.
class TempoMap {
public:
    static constexpr std::uint32_t kDefaultTempo = 500000; // 120 beats per minute

    // `ppq` > 0 ticks per quarter note.
    static TempoMap musical(int ppq);
    // `fps` one of 24, 25, 29 (29.97 drop-frame) or 30; `ticksPerFrame` > 0.
    static TempoMap smpte(int fps, int ticksPerFrame);

    // Tempo changes in tick order; a later change at the same tick replaces an earlier one.
    void addTempo(std::int64_t tick, std::uint32_t microsPerQuarter);

    SongMicros timeAt(std::int64_t tick) const;
    std::int64_t tickAt(SongMicros time) const;
    double msAt(std::int64_t tick) const { return static_cast<double>(timeAt(tick)) / 1000.0; }

    // The file's tempo in force at song time `time`, in microseconds per quarter note.
    std::uint32_t tempoAt(SongMicros time) const;
    static double bpm(std::uint32_t microsPerQuarter) { return 60e6 / microsPerQuarter; }

    bool isSmpte() const { return ticksPerSecondNum_ != 0; }

private:
    struct Segment {
        std::int64_t tick;
        SongMicros time;
        std::uint32_t microsPerQuarter;
    };
    int ppq_ = 96;
    std::int64_t ticksPerSecondNum_ = 0; // SMPTE: ticks a second = num / den
    std::int64_t ticksPerSecondDen_ = 1;
    std::vector<Segment> segments_{{0, 0, kDefaultTempo}};
};

struct Song {
    int format = 0;
    int tracks = 0;             // track chunks read
    std::uint16_t division = 0; // the header's raw value
    bool damaged = false;       // something had to be repaired or skipped
    std::vector<SongEvent> events;
    std::vector<std::uint8_t> bytes;
    TempoMap tempo = TempoMap::musical(96);
    SongMicros length = 0; // time of the last event, End of Track included

    std::span<const std::uint8_t> data(const SongEvent& e) const {
        return {bytes.data() + e.offset, e.size};
    }
    // Channel messages and sysex: what a player sends to the output.
    std::size_t messageCount() const;
    double initialBpm() const { return TempoMap::bpm(tempo.tempoAt(0)); }
};

// Files above this size are refused: the song's byte offsets are 32-bit, and the event list
// takes up to 16 times the file's size.
constexpr std::size_t kMaxSongFileBytes = std::size_t{256} << 20;

// Reads a Standard MIDI File of format 0, 1 or 2, bare or RIFF-wrapped (RMID). Damage is
// repaired where something usable remains (song.damaged tells). Returns kOk, kErrInvalidFile
// when the bytes hold no usable MIDI file, or kErrOutOfMemory for a file above
// kMaxSongFileBytes; never throws except bad_alloc.
int readSong(std::span<const std::uint8_t> file, Song& song);

} // namespace orbelo::seq
