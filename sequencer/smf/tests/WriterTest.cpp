#include "orbelo/smf/Writer.h"

#include <gtest/gtest.h>

#include <ostream>
#include <sstream>

using namespace orbelo::smf;

namespace {

struct VarLenCase {
    std::uint32_t value;
    Bytes encoded;
};

void PrintTo(const VarLenCase& c, std::ostream* os) {
    *os << "0x" << std::hex << c.value;
}

class VarLen : public ::testing::TestWithParam<VarLenCase> {};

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
                                           VarLenCase{0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}),
                         [](const auto& info) {
                             std::ostringstream name;
                             name << "Hex" << std::hex << std::uppercase << info.param.value;
                             return name.str();
                         });

// A note's end and the next note's start at the same tick: the end goes first, or a
// repeated key would be cut off by its own previous note-off.
TEST(TrackBuilder, GoldenBytesWithSameTickOrdering) {
    TrackBuilder t;
    t.add(480, TrackBuilder::NoteOn, {0x90, 62, 80});
    t.note(0, 480, 0, 60, 80);
    t.meta(0, 0x03, std::string_view("Hi"));
    t.add(960, TrackBuilder::NoteOff, {0x80, 62, 64});
    const Bytes expected{0x00, 0xFF, 0x03, 0x02, 'H', 'i', // name first
                         0x00, 0x90, 60,   80,             // note on C4
                         0x83, 0x60, 0x80, 60,   64,       // 480: C4 off
                         0x00, 0x90, 62,   80,             // 480: D4 on
                         0x83, 0x60, 0x80, 62,   64,       // 960: D4 off
                         0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(t.body(), expected);
}

TEST(TrackBuilder, EndOfTrackWaitsForTheGivenTick) {
    TrackBuilder t;
    t.add(0, TrackBuilder::NoteOn, {0x90, 60, 80});
    const Bytes body = t.body(100);
    EXPECT_EQ(Bytes(body.end() - 4, body.end()), (Bytes{100, 0xFF, 0x2F, 0x00}));
}

// Events as they come, a tempo in its three bytes; a late end tick is as good as none.
TEST(TrackWriter, WritesDeltaTimesBetweenEventsInOrder) {
    TrackWriter t;
    t.tempo(0, 500000);
    t.event(0, {0xC0, 19});
    t.event(200, {0x90, 60, 127});
    t.event(200, {0x80, 60, 0});
    const Bytes expected{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, // tempo
                         0x00, 0xC0, 19,                           // program
                         0x81, 0x48, 0x90, 60,   127,              // 200: on
                         0x00, 0x80, 60,   0,                      // 200: off
                         0x00, 0xFF, 0x2F, 0x00};
    EXPECT_EQ(t.body(), expected);
    EXPECT_EQ(t.body(150), expected);
}

TEST(SmfFile, HeaderNamesFormatTracksAndDivisionAndEachTrackIsAChunk) {
    const Bytes f = file(1, 480, {TrackBuilder().body(), {1, 2, 3}});
    EXPECT_EQ(f, (Bytes{'M',  'T', 'h', 'd', 0,   0, 0, 6, 0, 1,    0,    2,    0x01,
                        0xE0, 'M', 'T', 'r', 'k', 0, 0, 0, 4, 0x00, 0xFF, 0x2F, 0x00,
                        'M',  'T', 'r', 'k', 0,   0, 0, 3, 1, 2,    3}));
}

} // namespace
