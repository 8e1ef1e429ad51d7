/*
 * Feeds hand-built Standard MIDI and RMID byte strings to readSong and compares the result code,
 * the sent messages as describe() text, the damaged flag and the song length against a table.
 * Separate tests check that lengths claimed inside a file do not size allocations, and that
 * TempoMap converts ticks and microseconds both ways. Each table row becomes its own named gtest
 * case through the name generator. Rows whose result is not kOk stop after the result check.
 */
#include "SongText.h"

#include "orbelo/sequencer/Errors.h"
#include "orbelo/sequencer/Song.h"

#include <gtest/gtest.h>

namespace orbelo::seq::test {
namespace {

// One row of the reader table; events, damaged and length are checked only when result is kOk, so
// failing rows leave them empty or zero.
struct ReadCase {
    const char* name;
    Bytes file;
    int result;
    const char* events; // describe() of the song
    // Expected song.damaged; the rows set it where a file is cut short or holds a value the reader
    // must skip or repair.
    bool damaged;
    // Expected song.length in microseconds, which is later than the last message when an
    // end-of-track event comes after it.
    SongMicros length;
};

// One note, C4, on channel 0 for a quarter note at 96 ticks per quarter and 120 bpm.
const Bytes kNote = {0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x40};

// Little-endian, as RIFF sizes are, unlike the big-endian put32; only the low 32 bits of v are
// written.
void putLe32(Bytes& b, std::size_t v) {
    for (int s = 0; s < 32; s += 8)
        b.push_back(static_cast<std::uint8_t>(v >> s));
}

// A RIFF RMID file around `smfBytes`, with an info chunk before its data chunk.
Bytes rmid(const Bytes& smfBytes) {
    // Form type RMID, then an INFO chunk id whose size 1 is followed by one byte and a pad byte,
    // since RIFF chunks are padded to even length; a reader skipping by the size alone would land
    // on the pad byte instead of the data chunk.
    Bytes body = {'R', 'M', 'I', 'D', 'I', 'N', 'F', 'O'};
    putLe32(body, 1);
    body.insert(body.end(), {'x', 0}); // odd length, padded
    body.insert(body.end(), {'d', 'a', 't', 'a'});
    // The data chunk carries the whole SMF unchanged.
    putLe32(body, smfBytes.size());
    body.insert(body.end(), smfBytes.begin(), smfBytes.end());
    Bytes b = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after itself, the form type included.
    putLe32(b, body.size());
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// At 96 ticks a quarter and the default 500000 us quarter, delta 0x60 is 500000 us. In
// Format1TempoOnSecondTrack the 1000000 us tempo from tick 96 puts tick 192 at 500000 + 1000000.
// SMPTE divisions hold minus the frame rate in the high byte and ticks per frame in the low one:
// 0xE728 is 25 x 40 = 1000 ticks a second, so the delta 0x87 0x68 = 1000 ticks is one second.
// HugeDeltas uses the largest four-byte delta, 268435455 ticks, at one tick a quarter: 268435455 x
// 500000 us each.
const ReadCase kReadCases[] = {
    {"Format0", smf::file(0, 96, {cat({kNote, kEndOfTrack})}), kOk, "0:903c40 500000:803c40", false,
     500000},
    {"RunningStatus",
     smf::file(0, 96, {cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x3C, 0x00}, kEndOfTrack})}), kOk,
     "0:903c40 500000:903c00", false, 500000},
    {"RunningStatusAcrossMeta",
     smf::file(0, 96,
               {cat({{0x00, 0x90, 0x3C, 0x40, 0x00, 0xFF, 0x01, 0x01, 'x', 0x60, 0x3C, 0x00},
                     kEndOfTrack})}),
     kOk, "0:903c40 500000:903c00", false, 500000},
    {"RunningStatusAcrossSysex",
     smf::file(
         0, 96,
         {cat({{0x00, 0xC0, 0x05, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0x06}, kEndOfTrack})}),
     kOk, "0:c005 0:f07e7ff7 0:c006", false, 0},
    {"SysexEscape", smf::file(0, 96, {cat({{0x00, 0xF7, 0x02, 0xF8, 0xFA}, kEndOfTrack})}), kOk,
     "0:f8fa", false, 0},
    {"Format1TempoOnSecondTrack",
     smf::file(
         1, 96,
         {cat({{0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40}, kEndOfTrack}), // 60 bpm from beat 2
          cat({kNote, {0x60, 0x90, 0x3E, 0x40}, kEndOfTrack})}),
     kOk, "0:903c40 500000:803c40 1500000:903e40", false, 1500000},
    {"Format2TracksInSequence",
     smf::file(2, 96, {cat({kNote, kEndOfTrack}), cat({kNote, kEndOfTrack})}), kOk,
     "0:903c40 500000:803c40 500000:903c40 1000000:803c40", false, 1000000},
    {"Smpte25", smf::file(0, 0xE728, {cat({{0x87, 0x68, 0x90, 0x3C, 0x40}, kEndOfTrack})}),
     kOk, // 1000 ticks
     "1000000:903c40", false, 1000000},
    {"Smpte24", smf::file(0, 0xE80A, {cat({{0x81, 0x70, 0x90, 0x3C, 0x40}, kEndOfTrack})}),
     kOk, // 240 ticks
     "1000000:903c40", false, 1000000},
    {"Smpte30", smf::file(0, 0xE20A, {cat({{0x82, 0x2C, 0x90, 0x3C, 0x40}, kEndOfTrack})}),
     kOk, // 300 ticks
     "1000000:903c40", false, 1000000},
    {"Smpte2997DropFrame",
     smf::file(0, 0xE364, {cat({{0x97, 0x35, 0x90, 0x3C, 0x40}, kEndOfTrack})}), kOk,
     "1000000:903c40", false, 1000000}, // 2997 ticks at 29.97 fps x 100
    {"NoteOffBeforeNoteOnAcrossTracks",
     smf::file(1, 96,
               {cat({{0x00, 0x90, 0x3C, 0x40, 0x60, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00},
                     kEndOfTrack}),
                cat({{0x60, 0x90, 0x3C, 0x00}, kEndOfTrack})}),
     kOk, "0:903c40 500000:903c00 500000:903c40 1000000:803c00", false, 1000000},
    {"SameTickOrderWithinTrackKept",
     smf::file(1, 96,
               {cat({{0x00, 0x90, 0x3C, 0x40, 0x00, 0x80, 0x3C, 0x00}, kEndOfTrack}),
                cat({{0x00, 0x80, 0x40, 0x00}, kEndOfTrack})}),
     kOk, "0:804000 0:903c40 0:803c00", false, 0},
    {"Rmid", rmid(smf::file(0, 96, {cat({kNote, kEndOfTrack})})), kOk, "0:903c40 500000:803c40",
     false, 500000},
    {"UnknownChunkSkipped",
     cat({header(0, 1, 96), chunk("XYZW", {1, 2, 3}), chunk("MTrk", cat({kNote, kEndOfTrack}))}),
     kOk, "0:903c40 500000:803c40", false, 500000},
    {"MissingEndOfTrack", smf::file(0, 96, {kNote}), kOk, "0:903c40 500000:803c40", true, 500000},
    {"TrackLengthPastEnd",
     cat({header(0, 1, 96), {'M', 'T', 'r', 'k', 0x00, 0x00, 0x10, 0x00}, kNote}), kOk,
     "0:903c40 500000:803c40", true, 500000},
    {"TruncatedLastEvent", smf::file(0, 96, {cat({kNote, {0x00, 0x90, 0x3E}})}), kOk,
     "0:903c40 500000:803c40", true, 500000},
    {"DataWithoutStatus", smf::file(0, 96, {cat({{0x00, 0x3C, 0x40}, kEndOfTrack})}),
     kErrInvalidFile, "", true, 0},
    {"TempoZeroIgnored",
     smf::file(0, 96, {cat({{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}, kNote, kEndOfTrack})}), kOk,
     "0:903c40 500000:803c40", true, 500000},
    {"DivisionZeroRepaired", smf::file(0, 0, {cat({kNote, kEndOfTrack})}), kOk,
     "0:903c40 500000:803c40", true, 500000},
    {"IllegalSystemBytesSkipped",
     smf::file(0, 96, {cat({{0x00, 0xF2, 0x01, 0x02}, kNote, kEndOfTrack})}), kOk,
     "0:903c40 500000:803c40", true, 500000},
    {"EndOfTrackSetsLength", smf::file(0, 96, {cat({kNote, {0x83, 0x00, 0xFF, 0x2F, 0x00}})}), kOk,
     "0:903c40 500000:803c40", false, 2500000},
    {"HugeDeltasMakeALongSong",
     smf::file(0, 1,
               {cat({{0xFF, 0xFF, 0xFF, 0x7F, 0x90, 0x3C, 0x40},
                     {0xFF, 0xFF, 0xFF, 0x7F, 0x80, 0x3C, 0x40},
                     kEndOfTrack})}),
     kOk, "134217727500000:903c40 268435455000000:803c40", false, 268435455000000},
    {"NotAMidiFile", Bytes{'h', 'e', 'l', 'l', 'o'}, kErrInvalidFile, "", false, 0},
    {"EmptyFile", Bytes{}, kErrInvalidFile, "", false, 0},
    {"HeaderWithoutTracks", header(0, 0, 96), kErrInvalidFile, "", false, 0},
    {"UnknownSmpteRate", smf::file(0, 0xE50A, {cat({kNote, kEndOfTrack})}), kErrInvalidFile, "",
     false, 0},
};

// gtest prints a failing parameter through this; printing the name alone keeps the byte vectors
// out of the output.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class ReaderTable : public testing::TestWithParam<ReadCase> {};

TEST_P(ReaderTable, ReadsEventsOrResult) {
    const ReadCase& c = GetParam();
    Song song;
    // ASSERT ends the row on a wrong result, so the later expectations never run against a
    // half-filled song.
    ASSERT_EQ(readSong(c.file, song), c.result);
    if (c.result != kOk)
        return;
    EXPECT_EQ(describe(song), c.events);
    EXPECT_EQ(song.damaged, c.damaged);
    EXPECT_EQ(song.length, c.length);
}

// Row names become test names, so they must stay unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Reader, ReaderTable, testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The header claims 65535 tracks and the MTrk chunk 0xFFFFFFF0 bytes; inside it a sysex length of
// 0x8F 0xFF 0xFF 0x7F, that is 2^25 - 1 bytes, is followed by a single byte. The read must fail,
// and song.bytes staying under 4096 bytes of capacity shows none of those lengths was reserved up
// front.
TEST(Reader, LengthsInTheFileNeverDriveAllocation) {
    // Track and header lengths claim gigabytes; the file holds a few bytes.
    Bytes file = cat(
        {chunk("MThd", {0, 1, 0xFF, 0xFF, 0, 96}),
         {'M', 'T', 'r', 'k', 0xFF, 0xFF, 0xFF, 0xF0, 0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F, 0x01}});
    Song song;
    EXPECT_EQ(readSong(file, song), kErrInvalidFile);
    EXPECT_LT(song.bytes.capacity(), 4096u);
}

struct TickCase {
    std::int64_t tick;
    SongMicros time;
};

// At 480 ticks a quarter the default 500000 us quarter holds until tick 960; the next 960 ticks at
// 1000000 us a quarter take 2 s, reaching 3000000 at tick 1920; 480 more at 250000 us add 250000.
// Each case is checked in both directions, so tickAt must invert timeAt exactly at these points.
TEST(TempoMap, ConvertsBothWaysAcrossTempoChanges) {
    TempoMap map = TempoMap::musical(480);
    map.addTempo(960, 1'000'000); // 60 bpm from beat 3
    map.addTempo(1920, 250'000);  // 240 bpm from beat 5
    const TickCase cases[] = {
        {0, 0},           {480, 500'000}, {960, 1'000'000}, {1440, 2'000'000}, {1920, 3'000'000},
        {2400, 3'250'000}};
    for (const TickCase& c : cases) {
        EXPECT_EQ(map.timeAt(c.tick), c.time) << c.tick;
        EXPECT_EQ(map.tickAt(c.time), c.tick) << c.time;
    }
    // tempoAt is asked by time, not tick: 1500000 us falls between the changes at 1000000 and
    // 3000000 us.
    EXPECT_EQ(map.tempoAt(0), 500'000u);
    EXPECT_EQ(map.tempoAt(1'500'000), 1'000'000u);
    EXPECT_EQ(map.tempoAt(3'000'000), 250'000u);
}

TEST(TempoMap, SmpteIgnoresTempoForTiming) {
    TempoMap map = TempoMap::smpte(29, 80); // 29.97 fps, 80 ticks a frame: 2397.6 ticks/s
    map.addTempo(0, 1'000'000);
    // 23976 ticks at 2397.6 ticks a second is exactly 10 s, so both conversions give whole
    // numbers; the tempo added above changes neither, yet tempoAt still reports it.
    EXPECT_EQ(map.timeAt(23976), 10'000'000);
    EXPECT_EQ(map.tickAt(10'000'000), 23976);
    EXPECT_EQ(map.tempoAt(5'000'000), 1'000'000u);
}

TEST(TempoMap, HugeTicksClampInsteadOfWrapping) {
    TempoMap map = TempoMap::musical(1);
    map.addTempo(0, 0xFFFFFF);
    // 2^60 ticks at 16777215 us a tick is about 1.9e25 us, far past the int64 range, so timeAt
    // must saturate at kMaxSongMicros.
    EXPECT_EQ(map.timeAt(std::int64_t{1} << 60), kMaxSongMicros);
}

} // namespace
} // namespace orbelo::seq::test
