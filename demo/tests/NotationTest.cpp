/*
 * Checks that parseVoice turns written note text into timed notes and that it refuses faulty text,
 * and that pitchName names MIDI pitches with sharps and octave numbers. Two tables of cases run
 * through one test each: read cases give the text, a meter and the exact notes and end tick
 * expected, and fault cases give a part of the error message and how many notes must survive. Each
 * expected note is written as pitch, start tick, length in ticks and loudness; unmarked notes get
 * loudness 82.
 */
#include "Notation.h"

#include <gtest/gtest.h>

using namespace orbelo::demo;

namespace {

// Every tick value in the tables is written in quarters, so the cases hold for any tick
// resolution.
constexpr std::int64_t Q = kTicksPerQuarter;

struct ReadCase {
    const char* name;
    const char* text;
    Meter meter;
    std::vector<Note> notes;
    std::int64_t end;
};

// gtest calls this to name a failing case, so the case name is printed instead of the struct's raw
// bytes.
void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

class NotationRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(NotationRead, NotesAsWritten) {
    const ReadCase& c = GetParam();
    const Voice v = parseVoice(c.text, c.meter);
    EXPECT_EQ(v.error, "");
    EXPECT_EQ(v.notes, c.notes);
    EXPECT_EQ(v.end, c.end);
}

// Traces: octave marks are absolute, so c is 48 and each ' adds 12. A duration carries to later
// notes until another is written, so f'' stays a 32nd, Q/8. Two dots add half and a quarter: 4..
// is Q + Q/2 + Q/4 = 7Q/4. In 3/4, r2.*2 rests two bars, so e' starts at 6Q. Rests make no notes.
// A tie lengthens only a matching pitch: d''2~ d''16 gives 2Q + Q/4. With meter {3, 8, Q/2}, the
// pickup of Q/2 plus one 3/8 bar ends at Q/2 + 3Q/2.
INSTANTIATE_TEST_SUITE_P(
    Table, NotationRead,
    ::testing::Values(
        ReadCase{"OctavesAbsolute",
                 "c c' c'' c,",
                 {},
                 {{48, 0, Q, 82}, {60, Q, Q, 82}, {72, 2 * Q, Q, 82}, {36, 3 * Q, Q, 82}},
                 4 * Q},
        ReadCase{"Accidentals",
                 "fis'' bes, ees' gis' cisis'",
                 {},
                 {{78, 0, Q, 82},
                  {46, Q, Q, 82},
                  {63, 2 * Q, Q, 82},
                  {68, 3 * Q, Q, 82},
                  {62, 4 * Q, Q, 82}},
                 5 * Q},
        ReadCase{"DurationsStayAndDots",
                 "a'8 b' c''4. d''16 e''32 f''",
                 {},
                 {{69, 0, Q / 2, 82},
                  {71, Q / 2, Q / 2, 82},
                  {72, Q, 3 * Q / 2, 82},
                  {74, 5 * Q / 2, Q / 4, 82},
                  {76, 11 * Q / 4, Q / 8, 82},
                  {77, 23 * Q / 8, Q / 8, 82}},
                 3 * Q},
        ReadCase{"DoubleDot",
                 "c'4.. d'16",
                 {},
                 {{60, 0, 7 * Q / 4, 82}, {62, 7 * Q / 4, Q / 4, 82}},
                 2 * Q},
        ReadCase{"RestsAndMultiBarRest",
                 "r2.*2 | e'4 r8 f'",
                 {3, 4, 0},
                 {{64, 6 * Q, Q, 82}, {65, 7 * Q + Q / 2, Q / 2, 82}},
                 8 * Q},
        ReadCase{"ChordTakesOneDuration",
                 "<c' e' g'>2 <d' f'>",
                 {},
                 {{60, 0, 2 * Q, 82},
                  {64, 0, 2 * Q, 82},
                  {67, 0, 2 * Q, 82},
                  {62, 2 * Q, 2 * Q, 82},
                  {65, 2 * Q, 2 * Q, 82}},
                 4 * Q},
        ReadCase{"TieMergesAcrossBar",
                 "r2 d''2~ | d''16 e'' f''8",
                 {},
                 {{74, 2 * Q, 2 * Q + Q / 4, 82},
                  {76, 4 * Q + Q / 4, Q / 4, 82},
                  {77, 4 * Q + Q / 2, Q / 2, 82}},
                 5 * Q},
        ReadCase{"TieToOtherPitchStartsNewNote",
                 "c'2~ d'2",
                 {},
                 {{60, 0, 2 * Q, 82}, {62, 2 * Q, 2 * Q, 82}},
                 4 * Q},
        ReadCase{"ChordTieKeepsOnlySharedPitches",
                 "<c' e'>2~ <c' g'>2",
                 {},
                 {{60, 0, 4 * Q, 82}, {64, 0, 2 * Q, 82}, {67, 2 * Q, 2 * Q, 82}},
                 4 * Q},
        ReadCase{"LoudnessMarks",
                 "\\pp c' \\ff d' \\mp e'",
                 {},
                 {{60, 0, Q, 40}, {62, Q, Q, 110}, {64, 2 * Q, Q, 68}},
                 3 * Q},
        ReadCase{"PickupBeforeFirstBarLine",
                 "e''16 dis'' | e''8 r4 |",
                 {3, 8, Q / 2},
                 {{76, 0, Q / 4, 82}, {75, Q / 4, Q / 4, 82}, {76, Q / 2, Q / 2, 82}},
                 Q / 2 + 3 * Q / 2}),
    [](const auto& info) { return std::string(info.param.name); });

// notesKept counts the notes read before the fault; text after the fault gives none.
struct FaultCase {
    const char* name;
    const char* text;
    Meter meter;
    const char* errorPart;
    std::size_t notesKept;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class NotationFault : public ::testing::TestWithParam<FaultCase> {};

// A slip in entering the score must stop the build of the piece, not make a wrong bar.
TEST_P(NotationFault, ReportsWhereAndKeepsWhatWasRead) {
    const FaultCase& c = GetParam();
    const Voice v = parseVoice(c.text, c.meter);
    EXPECT_NE(v.error.find(c.errorPart), std::string::npos) << v.error;
    EXPECT_EQ(v.notes.size(), c.notesKept);
}

// A bad note itself is not kept: c'4x keeps nothing, and c'''''''' at 60 + 7 * 12 = 144 is past
// MIDI's 127. In LongSecondBar all four notes are read before the check at the closing bar line
// fails.
INSTANTIATE_TEST_SUITE_P(
    Table, NotationFault,
    ::testing::Values(
        FaultCase{"ShortBar", "c'4 d' e' | f'1 |", {}, "bar check off by 1440 ticks", 3},
        FaultCase{"LongSecondBar", "c'1 | d'2 e'2 f'4 |", {}, "in bar 2", 4},
        FaultCase{"BarLineInsidePickup", "e''16 | e''8 r4 |", {3, 8, 240}, "bar check", 1},
        FaultCase{"UnknownDuration", "c'4 d'3", {}, "unknown duration", 1},
        FaultCase{"UnknownLetter", "c'4 h'", {}, "unexpected character", 1},
        FaultCase{"UnclosedChord", "<c' e'", {}, "chord without '>'", 0},
        FaultCase{"UnknownLoudness", "\\sfz c'", {}, "unknown loudness mark", 0},
        FaultCase{"JunkAfterNote", "c'4x d'", {}, "unexpected character", 0},
        FaultCase{"PitchAboveMidiRange", "c''''''''", {}, "pitch out of range", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Black keys are spelled as sharps, so 46 is A#2, not Bb2. Octave 4 starts at 60.
TEST(PitchName, SharpsAndOctaves) {
    EXPECT_EQ(pitchName(60), "C4");
    EXPECT_EQ(pitchName(61), "C#4");
    EXPECT_EQ(pitchName(69), "A4");
    EXPECT_EQ(pitchName(46), "A#2");
    EXPECT_EQ(pitchName(21), "A0");
}

} // namespace
