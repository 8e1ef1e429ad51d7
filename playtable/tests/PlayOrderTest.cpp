/*
 * Tests how PlayTable picks the entries to play. SetPlayMode takes a mode, a priority limit and a
 * group, and ResetPlayMode or a changed mode rebuilds the candidates and the play order. Each
 * GetPlayIndex call then steps forward (1) or back (0), giving an entry index or a negative code.
 * Random modes shuffle the candidates with Rand15 draws, and shuffleCandidates is checked against
 * shuffleCandidatesDirect for the same draws.
 */
#include "orbelo/playtable/PlayTable.h"
#include "orbelo/playtable/Shuffle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <ostream>
#include <vector>

using namespace orbelo::playtable;

namespace {
// Priority and group of one test entry; every entry has the same path and flag 0.
struct Entry {
    std::int16_t pri, grp;
};

// The seed goes to the PlayTable constructor, so random orders repeat for a given seed.
PlayTable tableOf(const std::vector<Entry>& entries, std::uint32_t seed = kDefaultSeed) {
    PlayTable t(seed);
    for (const auto& e : entries)
        t.AddFile("x.mid", 0, e.pri, e.grp);
    return t;
}

// n entries with priority and group 0, so every mode treats them alike.
std::vector<Entry> plain(int n) {
    return std::vector<Entry>(static_cast<std::size_t>(n), {0, 0});
}

// One call: 'F' forward, 'B' back.
std::vector<int> run(PlayTable& t, const std::string& calls) {
    // Any character other than 'F' steps back.
    std::vector<int> out;
    for (char c : calls)
        out.push_back(t.GetPlayIndex(c == 'F' ? 1 : 0));
    return out;
}

// mode, pri and grp go to SetPlayMode; calls is traced through run and must give expected.
struct OrderCase {
    const char* name;
    std::int16_t mode, pri, grp;
    std::vector<Entry> entries;
    std::string calls;
    std::vector<int> expected;
};

void PrintTo(const OrderCase& c, std::ostream* os) {
    *os << c.name;
}

class PlayOrder : public ::testing::TestWithParam<OrderCase> {};
} // namespace

// ResetPlayMode rebuilds the order from the start, so the first forward call gives the first entry
// in the order.
TEST_P(PlayOrder, Sequence) {
    const auto& c = GetParam();
    PlayTable t = tableOf(c.entries);
    t.SetPlayMode(c.mode, c.pri, c.grp);
    t.ResetPlayMode();
    EXPECT_EQ(run(t, c.calls), c.expected);
}

// As the case names show, mode 1 takes all entries even when filters are set (7), 2 filters by
// group, 4 by priority, and 8 wraps at the end (8 alone acts as 9). In PriorityLimitSigned, limit
// 2 takes priorities 2, 1, 0 and -5 but not 3. In GroupAndPriority, only entries 0 and 3 are in
// group 3 with priority at most 2.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayOrder,
    ::testing::Values(
        OrderCase{"AllToTheEnd", 1, 0, 0, plain(5), "FFFFFF", {0, 1, 2, 3, 4, -10}},
        OrderCase{"AllRepeatWraps", 9, 0, 0, plain(5), "FFFFFFF", {0, 1, 2, 3, 4, 0, 1}},
        OrderCase{"BackFirstDoesNotMove", 9, 0, 0, plain(5), "BB", {0, 4}},
        OrderCase{"BackWithoutRepeatEnds", 1, 0, 0, plain(5), "BB", {0, -10}},
        OrderCase{"PastTheEndThenForward", 1, 0, 0, plain(3), "FFFFF", {0, 1, 2, -10, -1}},
        OrderCase{"BeforeTheStartThenForward", 1, 0, 0, plain(3), "BBF", {0, -10, 0}},
        OrderCase{"GroupFilter",
                  2,
                  0,
                  3,
                  {{0, 3}, {0, 1}, {0, 3}, {0, 2}, {0, 3}},
                  "FFFF",
                  {0, 2, 4, -10}},
        OrderCase{"PriorityLimitSigned",
                  4,
                  2,
                  0,
                  {{2, 0}, {1, 0}, {0, 0}, {-5, 0}, {3, 0}},
                  "FFFFF",
                  {0, 1, 2, 3, -10}},
        OrderCase{"AllOverridesFilters", 7, 0, 9, {{5, 1}, {6, 2}}, "FFF", {0, 1, -10}},
        OrderCase{
            "GroupAndPriority", 6, 2, 3, {{1, 3}, {3, 3}, {2, 1}, {2, 3}}, "FFF", {0, 3, -10}},
        OrderCase{"RepeatOnlyTakesAll", 8, 0, 0, plain(2), "FFF", {0, 1, 0}},
        OrderCase{"EmptyTableForward", 1, 0, 0, {}, "F", {-10}},
        OrderCase{"EmptyTableForwardRepeat", 9, 0, 0, {}, "F", {-1}},
        OrderCase{"EmptyTableBack", 1, 0, 0, {}, "B", {-1}}),
    [](const auto& info) { return std::string(info.param.name); });

// Calling SetPlayMode again with equal values keeps the position, so the next index is 3. A
// changed priority restarts the order and is also stored as FilePriority.
TEST(PlayOrderState, SetPlayModeKeepsPositionUnlessSomethingChanged) {
    PlayTable t = tableOf(plain(5));
    t.SetPlayMode(PM_ALL, 0, 0);
    EXPECT_EQ(run(t, "FFF"), (std::vector<int>{0, 1, 2}));
    t.SetPlayMode(PM_ALL, 0, 0);
    EXPECT_EQ(run(t, "F"), (std::vector<int>{3}));
    t.SetPlayMode(PM_ALL, 1, 0);
    EXPECT_EQ(t.FilePriority(), 1);
    EXPECT_EQ(t.FileMode(), PM_ALL);
    EXPECT_EQ(run(t, "B"), (std::vector<int>{0})); // restarted at the first entry
}

// SetFileGroup sets the group in the play state, which the rebuild by ResetPlayMode then uses.
// SetFileMode changes the property but not the mode in the play state.
TEST(PlayOrderState, WritingFileGroupSelectsTheGroupAtTheNextRebuild) {
    PlayTable t = tableOf({{0, 5}, {0, 1}, {0, 5}});
    t.SetPlayMode(PM_GROUP, 0, 0);
    t.SetFileGroup(5);
    EXPECT_EQ(t.playState().grp, 5);
    t.ResetPlayMode();
    EXPECT_EQ(run(t, "FFF"), (std::vector<int>{0, 2, -10}));
    t.SetFileMode(PM_ALL); // the property only
    EXPECT_EQ(t.playState().mode, PM_GROUP);
}

// When group 7 matches no entry, the candidates are empty but the old order of two stays. The next
// forward call returns kOrderMismatch and leaves the position at the first entry.
TEST(PlayOrderState, NoQualifyingEntryAfterAnOrderGives11) {
    PlayTable t = tableOf({{0, 1}, {0, 2}});
    t.SetPlayMode(PM_ALL, 0, 0);
    ASSERT_EQ(t.playOrder().size(), 2u);
    t.SetPlayMode(PM_GROUP, 0, 7);
    EXPECT_TRUE(t.candidates().empty());
    EXPECT_EQ(t.playOrder().size(), 2u); // kept
    EXPECT_EQ(t.GetPlayIndex(1), kOrderMismatch);
    EXPECT_TRUE(t.first());
    EXPECT_EQ(t.playState().position, 0);
}

// Without repeat, 40 forward calls give each of the 40 entries once. The sorted result is 0 to 39,
// but the order as drawn differs from it.
TEST(PlayOrderRandom, EachCandidateOnceThenTheEnd) {
    PlayTable t = tableOf(plain(40));
    t.SetPlayMode(PM_RANDOM, 0, 0);
    ASSERT_EQ(t.playOrder().size(), 40u); // no skipping draw for this seed
    std::vector<int> got = run(t, std::string(40, 'F'));
    EXPECT_EQ(t.GetPlayIndex(1), kEndOfOrder);
    std::vector<int> sorted = got;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> all(40);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    EXPECT_NE(got, all); // shuffled
}

// Every run of the program gives the same shuffles for the same calls: the generator is seeded
// with 22400. The order below was worked out apart from this code, from the generator's
// recurrence (x = x * 214013 + 2531011, bits 16 to 30 drawn) and the index rule
// i = trunc(r / (32767.0 / k)): SetPlayMode and ResetPlayMode each shuffle once, then every
// wrap shuffles anew.
TEST(PlayOrderRandom, TheDefaultSeedGivesTheKnownShuffles) {
    PlayTable t = tableOf(plain(10));
    t.SetPlayMode(PM_RANDOM | PM_REPEAT, 0, 0);
    t.ResetPlayMode();
    EXPECT_EQ(run(t, std::string(25, 'F')),
              (std::vector<int>{0, 9, 1, 8, 2, 6, 7, 3, 5, 4, // the second shuffle
                                2, 6, 7, 9, 0, 5, 3, 8, 1, 4, // the first wrap
                                5, 9, 1, 8, 6}));             // the second wrap
}

// The seventh call wraps and shuffles again, and afterwards the stored order equals the second
// pass.
TEST(PlayOrderRandom, EveryWrapStartsANewShuffleWithoutRepeatingItsFirstEntry) {
    PlayTable t = tableOf(plain(6));
    t.SetPlayMode(PM_RANDOM | PM_REPEAT, 0, 0);
    const auto firstPass = run(t, "FFFFFF");
    const auto secondPass = run(t, "FFFFFF");
    EXPECT_EQ(std::vector<int>(t.playOrder().begin(), t.playOrder().end()), secondPass);
    auto sorted = secondPass;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_NE(firstPass, secondPass);
}

// Seeds are tried from 0 upward until the first draw is Rand15::kMax. That draw skips a shuffle
// step, so only 4 of the 5 candidates are placed. The next forward call rebuilds a full order and
// returns its first element.
TEST(PlayOrderRandom, ADrawOf32767LeavesTheOrderShortAndTheNextCallRebuilds) {
    // Find a seed whose first draw is the generator's maximum.
    std::uint32_t seed = 0;
    while (Rand15(seed).next() != Rand15::kMax)
        ++seed;
    PlayTable t = tableOf(plain(5), seed);
    t.SetPlayMode(PM_RANDOM, 0, 0);
    EXPECT_EQ(t.candidates().size(), 5u);
    EXPECT_EQ(t.playOrder().size(), 4u);
    const int got = t.GetPlayIndex(1);
    ASSERT_EQ(t.playOrder().size(), 5u);
    EXPECT_EQ(got, t.playOrder()[0]);
}

// Each shuffle gets its own Rand15 with the same seed, so both see equal draws for every size from
// 0 to 32767.
TEST(Shuffle, FastOrderEqualsTheDirectRule) {
    for (int n : {0, 1, 2, 3, 7, 100, 1000, 5000, 32767}) {
        for (std::uint32_t seed : {22400u, 1u, 987654321u}) {
            std::vector<std::int16_t> candidates(static_cast<std::size_t>(n));
            std::iota(candidates.begin(), candidates.end(), std::int16_t{0});
            Rand15 r1(seed), r2(seed);
            std::vector<std::int16_t> fast, direct;
            shuffleCandidates(
                candidates, [&] { return r1.next(); }, fast);
            shuffleCandidatesDirect(
                candidates, [&] { return r2.next(); }, direct);
            ASSERT_EQ(fast, direct) << "n=" << n << " seed=" << seed;
        }
    }
}

// a and b are separate counters so each shuffle reads the draws from the start. Eight draws, four
// of them 32767, place four of the eight candidates.
TEST(Shuffle, SkippedDrawsKeepTheRemainingRanks) {
    // Draws of 32767 skip a step; the ranks after them index a longer remainder.
    const std::vector<int> draws{32767, 0, 32767, 16000, 32767, 1, 32767, 30000};
    std::vector<std::int16_t> candidates{10, 11, 12, 13, 14, 15, 16, 17};
    std::size_t a = 0, b = 0;
    std::vector<std::int16_t> fast, direct;
    shuffleCandidates(
        candidates, [&] { return draws[a++]; }, fast);
    shuffleCandidatesDirect(
        candidates, [&] { return draws[b++]; }, direct);
    EXPECT_EQ(fast, direct);
    EXPECT_EQ(fast.size(), 4u);
}
