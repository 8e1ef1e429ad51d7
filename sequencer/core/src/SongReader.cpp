// Standard MIDI File reader: chunks, track events, merge and tempo map.

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace orbelo::seq {
namespace {

// Big-endian 32-bit read for SMF chunk lengths; the caller must ensure four bytes are readable at
// p.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           p[3];
}
// Little-endian 32-bit read, used for RIFF chunk lengths.
std::uint32_t le32(const std::uint8_t* p) {
    return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) |
           p[0];
}
// False when fewer than four bytes remain at `at`, so callers may probe past the end without a
// separate size check.
bool hasId(std::span<const std::uint8_t> b, std::size_t at, const char* id) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, id, 4) == 0;
}

// The SMF inside a RIFF RMID wrapper (its "data" chunk), or the bytes as they are.
std::span<const std::uint8_t> unwrapRiff(std::span<const std::uint8_t> file, bool& damaged) {
    // Anything that is not a RIFF RMID file is handed back unchanged and treated as a bare SMF.
    if (!hasId(file, 0, "RIFF") || !hasId(file, 8, "RMID"))
        return file;
    std::size_t pos = 12;
    while (pos + 8 <= file.size()) {
        // Kept in 64 bits so body + len is compared with the file size without wrapping.
        const std::uint64_t len = le32(file.data() + pos + 4);
        const std::size_t body = pos + 8;
        if (hasId(file, pos, "data")) {
            // A data chunk cut short still yields everything after its header, with the song
            // marked damaged.
            if (body + len > file.size()) {
                damaged = true;
                return file.subspan(body);
            }
            return file.subspan(body, static_cast<std::size_t>(len));
        }
        // RIFF chunks are padded to an even length: a chunk at 12 with len 5 puts the next header
        // at 12 + 8 + 5 + 1 = 26.
        const std::uint64_t next = body + len + (len & 1);
        if (next > file.size())
            break;
        pos = static_cast<std::size_t>(next);
    }
    // A RIFF RMID without a reachable data chunk gives an empty span, which readSong's MThd check
    // rejects as an invalid file.
    return {};
}

// Program change (0xC0) and channel pressure (0xD0) carry one data byte; every other channel
// status carries two.
int dataBytesOf(std::uint8_t status) {
    const int hi = status & 0xF0;
    return (hi == 0xC0 || hi == 0xD0) ? 1 : 2;
}

// Data bytes that follow an illegal system status byte in a file (skipped, never sent).
int systemDataBytes(std::uint8_t status) {
    switch (status) {
    case 0xF1:
    case 0xF3:
        return 1;
    case 0xF2:
        return 2;
    default:
        return 0;
    }
}

// Parses one MTrk body into the song's shared event list and byte store, keeping the absolute tick
// and read position; any framing fault stops the track and marks the song damaged, keeping what
// was read before it.
class TrackReader {
public:
    TrackReader(std::span<const std::uint8_t> body, std::uint16_t track, Song& song)
        : b_(body), track_(track), song_(song) {}

    // Appends the track's events; returns the tick of its last event.
    std::int64_t read() {
        // Zero means no running status yet; only channel status bytes set it, so data bytes before
        // any channel status end the track.
        std::uint8_t running = 0;
        bool sawEnd = false;
        while (pos_ < b_.size()) {
            std::uint32_t delta = 0;
            if (!readVlq(delta))
                return damaged();
            tick_ += delta;
            // A delta time with no event after it is a truncated track.
            if (pos_ >= b_.size())
                return damaged();
            const std::uint8_t status = b_[pos_];
            if (status == 0xFF) {
                ++pos_;
                if (pos_ >= b_.size())
                    return damaged();
                const std::uint8_t type = b_[pos_++];
                std::uint32_t len = 0;
                // len is compared with the bytes remaining rather than adding it to pos_, so a
                // huge length cannot wrap the check.
                if (!readVlq(len) || len > b_.size() - pos_)
                    return damaged();
                addMeta(type, len);
                pos_ += len;
                // Reading stops at End of Track; any bytes after it in the chunk are ignored.
                if (type == 0x2F) {
                    sawEnd = true;
                    break;
                }
            } else if (status == 0xF0 || status == 0xF7) {
                // Sysex and escapes leave running status alone: files rely on it.
                ++pos_;
                std::uint32_t len = 0;
                if (!readVlq(len) || len > b_.size() - pos_)
                    return damaged();
                addSysex(status, len);
                pos_ += len;
            } else if (status > 0xF0) {
                // System common and real-time bytes have no place in a file: skip them.
                ++pos_;
                // Skips at most the expected data bytes but stops at the first status byte, so the
                // event that follows is not swallowed.
                for (int i = systemDataBytes(status); i > 0 && pos_ < b_.size() && b_[pos_] < 0x80;
                     --i)
                    ++pos_;
                // The stray byte is dropped and reading carries on, with only the damaged flag to
                // show it.
                song_.damaged = true;
            } else {
                if (status & 0x80) {
                    running = status;
                    ++pos_;
                } else if (running == 0) {
                    return damaged(); // data without a status: the rest cannot be trusted
                }
                const int n = dataBytesOf(running);
                // Too few bytes left for the message's data is a truncated track.
                if (b_.size() - pos_ < static_cast<std::size_t>(n))
                    return damaged();
                // A data byte with its high bit set means the message is mis-framed; stopping
                // avoids misreading everything after it.
                if (b_[pos_] >= 0x80 || (n == 2 && b_[pos_ + 1] >= 0x80))
                    return damaged();
                addChannel(running, n);
                pos_ += n;
            }
        }
        if (!sawEnd)
            song_.damaged = true;
        return tick_;
    }

private:
    // Returns the tick reached so far, so a damaged track still reports an end tick for format 2
    // placement.
    std::int64_t damaged() {
        song_.damaged = true;
        return tick_;
    }

    // Reads up to four 7-bit groups, most significant first: 0x81 0x00 gives 128, and the largest
    // value is 0x0FFFFFFF; false when the bytes run out or a fifth byte would be needed.
    bool readVlq(std::uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (pos_ >= b_.size())
                return false;
            const std::uint8_t c = b_[pos_++];
            value = (value << 7) | (c & 0x7F);
            if (!(c & 0x80))
                return true;
        }
        return false; // longer than four bytes
    }

    // The offset points at the current end of song.bytes, so each caller must append exactly
    // `size` payload bytes right after this call.
    SongEvent& add(EventKind kind, std::uint32_t size) {
        SongEvent& e = song_.events.emplace_back();
        e.tick = tick_;
        e.kind = kind;
        e.track = track_;
        e.offset = static_cast<std::uint32_t>(song_.bytes.size());
        e.size = size;
        return e;
    }

    void addChannel(std::uint8_t status, int n) {
        // The status byte is stored explicitly even when running status supplied it, so each
        // stored event stands alone.
        add(EventKind::Channel, static_cast<std::uint32_t>(n + 1));
        song_.bytes.push_back(status);
        song_.bytes.insert(song_.bytes.end(), b_.begin() + pos_, b_.begin() + pos_ + n);
    }

    // A file's F0 sysex omits the F0 from its data, so it is put back; an F7 escape is stored raw,
    // and an empty one is dropped without an event.
    void addSysex(std::uint8_t status, std::uint32_t len) {
        const bool escape = status == 0xF7;
        if (escape && len == 0)
            return;
        add(EventKind::Sysex, len + (escape ? 0 : 1));
        if (!escape)
            song_.bytes.push_back(0xF0);
        song_.bytes.insert(song_.bytes.end(), b_.begin() + pos_, b_.begin() + pos_ + len);
    }

    void addMeta(std::uint8_t type, std::uint32_t len) {
        EventKind kind = EventKind::Meta;
        if (type == 0x2F) {
            kind = EventKind::EndOfTrack;
        } else if (type == 0x51) {
            // Tempo is a 24-bit big-endian microseconds-per-quarter value; a body shorter than
            // three bytes counts as zero.
            const std::uint32_t tempo =
                len >= 3 ? (std::uint32_t{b_[pos_]} << 16) | (b_[pos_ + 1] << 8) | b_[pos_ + 2] : 0;
            if (tempo == 0) {
                song_.damaged = true; // a tempo of 0 would stop time: ignore it
                return;
            }
            kind = EventKind::Tempo;
        }
        SongEvent& e = add(kind, len);
        e.metaType = type;
        song_.bytes.insert(song_.bytes.end(), b_.begin() + pos_, b_.begin() + pos_ + len);
    }

    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
    std::int64_t tick_ = 0;
    std::uint16_t track_;
    Song& song_;
};

// A note-off is status 0x8n, or 0x9n with velocity 0; both have two data bytes, so p[2] lies
// inside the event.
bool isNoteOff(const Song& song, const SongEvent& e) {
    if (e.kind != EventKind::Channel)
        return false;
    const std::uint8_t* p = song.bytes.data() + e.offset;
    return (p[0] & 0xF0) == 0x80 || ((p[0] & 0xF0) == 0x90 && p[2] == 0);
}

// Events of one tick, sorted by track: keep each track's order, and between tracks let a
// note-off go first, so a note repeated across two tracks is not cut short.
void orderTick(const Song& song, std::span<SongEvent> group, std::vector<SongEvent>& scratch) {
    // A contiguous stretch of one track's events in the group; next is its first event not yet
    // emitted.
    struct Run {
        std::size_t next, end;
    };
    std::vector<Run> runs;
    bool anyOff = false;
    // The group is already sorted by track, so each track forms exactly one run.
    for (std::size_t i = 0; i < group.size(); ++i) {
        if (runs.empty() || group[i].track != group[runs.back().next].track)
            runs.push_back({i, i});
        runs.back().end = i + 1;
        anyOff = anyOff || isNoteOff(song, group[i]);
    }
    // With one track or no note-off in the tick, the sorted order stands.
    if (runs.size() < 2 || !anyOff)
        return;
    // Ordered sets make ties go to the lowest run, which is the lowest track number.
    std::set<std::size_t> open, offHeads;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        open.insert(r);
        if (isNoteOff(song, group[runs[r].next]))
            offHeads.insert(r);
    }
    scratch.clear();
    while (!open.empty()) {
        // A run whose head is a note-off is emitted first; e.g. track 0 [note-on C] and track 1
        // [note-off C] come out as off, then on, so the new note is not ended at once.
        const std::size_t r = offHeads.empty() ? *open.begin() : *offHeads.begin();
        offHeads.erase(r);
        scratch.push_back(group[runs[r].next++]);
        if (runs[r].next == runs[r].end)
            open.erase(r);
        else if (isNoteOff(song, group[runs[r].next]))
            offHeads.insert(r);
    }
    // scratch holds every event of the group exactly once, so copying it back replaces the group
    // in place.
    std::copy(scratch.begin(), scratch.end(), group.begin());
}

} // namespace

std::size_t Song::messageCount() const {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [](const SongEvent& e) { return e.isMessage(); }));
}

// Resets the song, then reads the header, every track, sorts events by tick and track, orders
// events within each tick, builds the tempo map and finally gives each event its time; the tempo
// map must be complete before any time is computed.
int readSong(std::span<const std::uint8_t> file, Song& song) {
    song = Song{};
    if (file.size() > kMaxSongFileBytes)
        return kErrOutOfMemory;
    std::span<const std::uint8_t> smf = unwrapRiff(file, song.damaged);
    if (!hasId(smf, 0, "MThd") || smf.size() < 14)
        return kErrInvalidFile;
    const std::uint32_t headerLen = be32(smf.data() + 4);
    if (headerLen < 6)
        return kErrInvalidFile;
    // A format above 2 is read as format 1.
    song.format = (smf[8] << 8) | smf[9];
    const int declaredTracks = (smf[10] << 8) | smf[11];
    song.division = static_cast<std::uint16_t>((smf[12] << 8) | smf[13]);
    if (song.format > 2) {
        song.format = 1;
        song.damaged = true;
    }

    // SMPTE division: the high byte is minus the frame rate; e.g. 0xE728 gives an int8 of -25, so
    // 25 fps with 40 ticks per frame.
    if (song.division & 0x8000) {
        const int fps = -static_cast<std::int8_t>(song.division >> 8);
        int ticksPerFrame = song.division & 0xFF;
        if (fps != 24 && fps != 25 && fps != 29 && fps != 30)
            return kErrInvalidFile;
        if (ticksPerFrame == 0) {
            ticksPerFrame = 40;
            song.damaged = true;
        }
        song.tempo = TempoMap::smpte(fps, ticksPerFrame);
    } else {
        int ppq = song.division;
        if (ppq == 0) {
            ppq = 96;
            song.damaged = true;
        }
        song.tempo = TempoMap::musical(ppq);
    }

    // 64 bits, since an 8 + headerLen position can exceed what a 32-bit size holds and must not
    // wrap before the loop test.
    std::uint64_t pos = 8 + std::uint64_t{headerLen};
    std::int64_t trackStart = 0; // format 2: each track starts where the previous ended
    bool anyTrack = false;
    while (pos + 8 <= smf.size()) {
        const std::size_t at = static_cast<std::size_t>(pos);
        const std::uint64_t len = be32(smf.data() + at + 4);
        const std::size_t body = at + 8;
        std::size_t bodyLen = static_cast<std::size_t>(len);
        // Compared with the remaining size so the check cannot wrap; an overlong track is read up
        // to the file's end.
        if (len > smf.size() - body) {
            bodyLen = smf.size() - body;
            song.damaged = true;
        }
        // Non-MTrk chunks are skipped; counting stops at 0xFFFF so every track index fits the
        // 16-bit field.
        if (hasId(smf, at, "MTrk") && song.tracks < 0xFFFF) {
            anyTrack = true;
            const std::size_t first = song.events.size();
            TrackReader reader(smf.subspan(body, bodyLen), static_cast<std::uint16_t>(song.tracks),
                               song);
            const std::int64_t end = reader.read();
            // In format 2 each track is an independent sequence, so its ticks are shifted to start
            // where the previous track ended.
            if (song.format == 2) {
                for (std::size_t i = first; i < song.events.size(); ++i)
                    song.events[i].tick += trackStart;
                trackStart += end;
            }
            ++song.tracks;
        }
        // Advances by the declared length, so after a truncated chunk pos passes the end and the
        // loop stops.
        pos = body + std::uint64_t{len};
    }
    if (!anyTrack || song.events.empty())
        return kErrInvalidFile;
    if (song.tracks != declaredTracks)
        song.damaged = true;

    // The stable sort keeps each track's file order among events of the same tick, which orderTick
    // relies on.
    std::stable_sort(song.events.begin(), song.events.end(),
                     [](const SongEvent& a, const SongEvent& b) {
                         return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
                     });
    std::vector<SongEvent> scratch;
    // Splits the sorted events into runs of equal tick; only runs of two or more need reordering.
    for (std::size_t i = 0; i < song.events.size();) {
        std::size_t j = i + 1;
        while (j < song.events.size() && song.events[j].tick == song.events[i].tick)
            ++j;
        if (j - i > 1)
            orderTick(song, std::span(song.events).subspan(i, j - i), scratch);
        i = j;
    }

    // Tempo events are added in tick order, as TempoMap::addTempo requires for its segments to
    // stay sorted.
    for (const SongEvent& e : song.events) {
        if (e.kind == EventKind::Tempo) {
            const std::uint8_t* p = song.bytes.data() + e.offset;
            song.tempo.addTempo(e.tick, (std::uint32_t{p[0]} << 16) | (p[1] << 8) | p[2]);
        }
    }
    // Times are computed only after every tempo is in, since a time depends on all earlier tempo
    // changes.
    for (SongEvent& e : song.events)
        e.time = song.tempo.timeAt(e.tick);
    // events is known not to be empty here, so back() is valid.
    song.length = song.events.back().time;
    return kOk;
}

} // namespace orbelo::seq
