#include "orbelo/base/Json.h"
#include "orbelo/base/Utf8.h"

#include <gtest/gtest.h>

using namespace orbelo::base;

namespace {
struct Cut {
    const char* text;
    std::size_t limit;
    const char* expected;
};
class CutUtf8 : public testing::TestWithParam<Cut> {};

struct Quote {
    std::string text;
    std::string json;
};
class JsonString : public testing::TestWithParam<Quote> {};
} // namespace

TEST_P(CutUtf8, NeverSplitsASequence) {
    EXPECT_EQ(cutUtf8(GetParam().text, GetParam().limit), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, CutUtf8,
    testing::Values(Cut{"short", 31, "short"}, Cut{"abcdef", 3, "abc"}, Cut{"", 0, ""},
                    Cut{"abc", 0, ""},
                    // "あい" is 2 x 3 bytes: a cut inside the second keeps only the first.
                    Cut{"\xE3\x81\x82\xE3\x81\x84", 5, "\xE3\x81\x82"},
                    Cut{"\xE3\x81\x82\xE3\x81\x84", 4, "\xE3\x81\x82"},
                    Cut{"\xE3\x81\x82\xE3\x81\x84", 3, "\xE3\x81\x82"},
                    Cut{"\xE3\x81\x82\xE3\x81\x84", 6, "\xE3\x81\x82\xE3\x81\x84"},
                    Cut{"a\xC3\xA9", 2, "a"}, Cut{"\xF0\x9F\x8E\xB9x", 3, ""},
                    Cut{"\xF0\x9F\x8E\xB9x", 4, "\xF0\x9F\x8E\xB9"},
                    Cut{"port name that is longer than thirty-one bytes", 31,
                        "port name that is longer than t"}));

TEST_P(JsonString, QuotesAndEscapes) {
    EXPECT_EQ(jsonString(GetParam().text), GetParam().json);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonString,
    testing::Values(Quote{"", "\"\""}, Quote{"plain", "\"plain\""},
                    Quote{"say \"hi\"", "\"say \\\"hi\\\"\""}, Quote{"C:\\MIDI", "\"C:\\\\MIDI\""},
                    Quote{"a\nb\rc\td", "\"a\\nb\\rc\\td\""},
                    Quote{std::string("\x01\x1f\x00", 3), "\"\\u0001\\u001f\\u0000\""},
                    Quote{"/ and \x7f stay", "\"/ and \x7f stay\""},
                    Quote{"\xE6\x9B\xB2 \"one\"", "\"\xE6\x9B\xB2 \\\"one\\\"\""}));
