/*
 * Parameterised tests of two text helpers: cutUtf8, which shortens a byte string to a limit, and
 * jsonString, which quotes and escapes text for JSON. Each case table feeds a TestWithParam
 * fixture, and byName turns each case's name into the test's suffix.
 */
#include "orbelo/base/Json.h"
#include "orbelo/base/Utf8.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace orbelo::base;

namespace {
struct Cut {
    const char* name;
    const char* text;
    // Most bytes the result may hold; a cut that would split a sequence backs up to its start,
    // e.g. 5 into two 3-byte characters keeps 3.
    std::size_t limit;
    const char* expected;
};
// gtest calls this to print a failing case, so the case name is shown instead of its raw bytes.
void PrintTo(const Cut& c, std::ostream* os) {
    *os << c.name;
}
class CutUtf8 : public testing::TestWithParam<Cut> {};

struct Quote {
    const char* name;
    // A std::string, not const char*, so ControlBytes can hold its embedded NUL through the length
    // constructor.
    std::string text;
    std::string json;
};
void PrintTo(const Quote& q, std::ostream* os) {
    *os << q.name;
}
class JsonString : public testing::TestWithParam<Quote> {};

// Generic lambda, so one namer serves both suites; every case name keeps to letters and digits,
// which gtest accepts.
auto byName = [](const auto& info) { return std::string(info.param.name); };
} // namespace

TEST_P(CutUtf8, NeverSplitsASequence) {
    // The result can be empty: InsideAFourByteSequence has limit 3 inside the first 4-byte
    // character.
    EXPECT_EQ(cutUtf8(GetParam().text, GetParam().limit), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CutUtf8,
    testing::Values(Cut{"ShortStays", "short", 31, "short"}, Cut{"Ascii", "abcdef", 3, "abc"},
                    Cut{"Empty", "", 0, ""}, Cut{"NoRoom", "abc", 0, ""},
                    // "あい" is 2 x 3 bytes: a cut inside the second keeps only the first.
                    Cut{"TwoBytesIntoTheSecond", "\xE3\x81\x82\xE3\x81\x84", 5, "\xE3\x81\x82"},
                    Cut{"OneByteIntoTheSecond", "\xE3\x81\x82\xE3\x81\x84", 4, "\xE3\x81\x82"},
                    Cut{"BetweenTheTwo", "\xE3\x81\x82\xE3\x81\x84", 3, "\xE3\x81\x82"},
                    Cut{"BothFit", "\xE3\x81\x82\xE3\x81\x84", 6, "\xE3\x81\x82\xE3\x81\x84"},
                    Cut{"InsideATwoByteSequence", "a\xC3\xA9", 2, "a"},
                    Cut{"InsideAFourByteSequence", "\xF0\x9F\x8E\xB9x", 3, ""},
                    Cut{"AfterAFourByteSequence", "\xF0\x9F\x8E\xB9x", 4, "\xF0\x9F\x8E\xB9"},
                    Cut{"PortNameToThirtyOneBytes",
                        "port name that is longer than thirty-one bytes", 31,
                        "port name that is longer than t"}),
    byName);

TEST_P(JsonString, QuotesAndEscapes) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().json);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonString,
    testing::Values(
        Quote{"Empty", "", "\"\""}, Quote{"Plain", "plain", "\"plain\""},
        Quote{"Quotes", "say \"hi\"", "\"say \\\"hi\\\"\""},
        Quote{"Backslash", "C:\\MIDI", "\"C:\\\\MIDI\""},
        Quote{"LineBreaksAndTab", "a\nb\rc\td", "\"a\\nb\\rc\\td\""},
        Quote{"ControlBytes", std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
        Quote{"SlashAndDeleteStay", "/ and \x7f stay", "\"/ and \x7f stay\""},
        Quote{"Utf8WithQuotes", "\xE6\x9B\xB2 \"one\"", "\"\xE6\x9B\xB2 \\\"one\\\"\""}),
    byName);
