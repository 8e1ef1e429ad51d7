/*
 * Checks the Standard MIDI File writer byte for byte: the variable-length numbers used for delta
 * times, the track chunk that TrackBuilder makes from events given out of order, and the file
 * header that smfFile puts before the track chunks.
 */
#include "Smf.h"

#include <gtest/gtest.h>

using namespace orbelo::demo;

namespace {

struct VarLenCase {
    std::uint32_t value;
    Bytes encoded;
};

class VarLen : public ::testing::TestWithParam<VarLenCase> {};

// Each byte holds seven bits, and all bytes but the last have the high bit set. So 0x80 is 0x81
// 0x00, and 0x3FFF is 0xFF 0x7F.
TEST_P(VarLen, EncodesSevenBitsAByteMostSignificantFirst) {
    Bytes out;
    appendVarLen(out, GetParam().value);
    EXPECT_EQ(out, GetParam().encoded);
}

// The examples of the file format's definition.
INSTANTIATE_TEST_SUITE_P(Table, VarLen,
                         ::testing::Values(VarLenCase{0x00, {0x00}}, VarLenCase{0x40, {0x40}},
                                           VarLenCase{0x7F, {0x7F}}, VarLenCase{0x80, {0x81, 0x00}},
                                           VarLenCase{0x2000, {0xC0, 0x00}},
                                           VarLenCase{0x3FFF, {0xFF, 0x7F}},
                                           VarLenCase{0x4000, {0x81, 0x80, 0x00}},
                                           VarLenCase{0x1FFFFF, {0xFF, 0xFF, 0x7F}},
                                           VarLenCase{0x200000, {0x81, 0x80, 0x80, 0x00}},
                                           VarLenCase{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}));

// A note's end and the next note's start at the same tick: the end goes first, or a
// repeated key would be cut off by its own previous note-off.
TEST(TrackBuilder, GoldenBytesWithSameTickOrdering) {
    // Events are added out of tick order, and the chunk puts them in order. 480 ticks is the
    // two-byte delta 0x83 0x60 (3 * 128 + 96). At tick 0 the name meta, added after the note-on,
    // still comes first.
    TrackBuilder t;
    t.add(480, TrackBuilder::NoteOn, {0x90, 62, 80});
    t.add(0, TrackBuilder::NoteOn, {0x90, 60, 80});
    t.add(480, TrackBuilder::NoteOff, {0x80, 60, 64});
    t.meta(0, 0x03, std::string_view("Hi"));
    t.add(960, TrackBuilder::NoteOff, {0x80, 62, 64});
    const Bytes expected{'M',  'T',  'r',  'k',  0,   0,   0, 28, // header, 28 bytes
                         0x00, 0xFF, 0x03, 0x02, 'H', 'i',        // name first
                         0x00, 0x90, 60,   80,                    // note on C4
                         0x83, 0x60, 0x80, 60,   64,              // 480: C4 off
                         0x00, 0x90, 62,   80,                    // 480: D4 on
                         0x83, 0x60, 0x80, 62,   64,              // 960: D4 off
                         0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(t.chunk(), expected);
}

TEST(TrackBuilder, EndOfTrackWaitsForTheGivenTick) {
    TrackBuilder t;
    t.add(0, TrackBuilder::NoteOn, {0x90, 60, 80});
    // The only event is at tick 0, so ending the track at 100 gives a one-byte delta of 100 before
    // FF 2F 00.
    const Bytes chunk = t.chunk(100);
    const Bytes tail(chunk.end() - 4, chunk.end());
    EXPECT_EQ(tail, (Bytes{100, 0xFF, 0x2F, 0x00}));
}

TEST(SmfFile, HeaderNamesFormatTracksAndDivision) {
    TrackBuilder a;
    TrackBuilder b;
    // Format 1, two tracks, and division 480 as 0x01E0. An empty track is 8 header bytes plus the
    // 4-byte end-of-track event, so each adds 12.
    const Bytes file = smfFile(480, {a.chunk(), b.chunk()});
    const Bytes header(file.begin(), file.begin() + 14);
    EXPECT_EQ(header, (Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0x01, 0xE0}));
    EXPECT_EQ(file.size(), 14u + 2 * 12u);
}

} // namespace
