#include "orbelo/playtable/Text.h"

#include <gtest/gtest.h>

using namespace orbelo::playtable;

TEST(Text, DecodeKeepsUtf8AndReadsEverythingElseAsCp932) {
    struct Case {
        std::string bytes, text;
    } cases[] = {
        {"", ""},
        {"plain ascii", "plain ascii"},
        {"\xe6\x9b\xb2\xe5\x90\x8d", "\xe6\x9b\xb2\xe5\x90\x8d"}, // 曲名 in UTF-8
        {"\x8b\xc8\x96\xbc", "\xe6\x9b\xb2\xe5\x90\x8d"},         // 曲名 in CP932
        {"\xb1\xb2", "\xef\xbd\xb1\xef\xbd\xb2"},                 // half-width ｱｲ
        {"C:\\\x95\x5c.MID", "C:\\\xe8\xa1\xa8.MID"},             // 表 with a 5C byte
        {"\x82", "\xef\xbf\xbd"},                                 // a lone lead byte
        {"\xed\xa0\x80", "\xe6\x81\x9d\xef\xbf\xbd"},             // not UTF-8 (a surrogate): CP932
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeText(c.bytes), c.text) << c.bytes;
}

// Runs of ASCII are passed over eight bytes at a time: a bad byte is found wherever it sits,
// inside a run's word or in the tail after the last whole word.
TEST(Text, Utf8IsCheckedAtEveryPlace) {
    const std::string ascii = "/home/user/midi/songs";
    for (std::size_t at = 0; at <= ascii.size(); ++at) {
        std::string good = ascii, bad = ascii, cut = ascii;
        good.insert(at, "\xe6\x9b\xb2"); // 曲
        bad.insert(at, "\x95\x5c");      // CP932 表
        cut.insert(at, "\xe6\x9b");      // a sequence cut short
        EXPECT_TRUE(isValidUtf8(good)) << at;
        EXPECT_FALSE(isValidUtf8(bad)) << at;
        EXPECT_FALSE(isValidUtf8(cut)) << at;
    }
    EXPECT_TRUE(isValidUtf8(ascii));
    EXPECT_TRUE(isValidUtf8(""));
}

TEST(Text, CutNeverEndsInsideACharacter) {
    const std::string a3 = "\xe3\x81\x82"; // あ, 3 bytes
    struct Case {
        std::string bytes;
        std::size_t limit, kept;
    } cases[] = {
        {"abcdef", 4, 4},
        {"ab", 4, 2},
        {a3 + a3, 5, 3},
        {a3 + a3, 6, 6},
        {"a" + a3, 3, 1},
        {"\xf0\x9f\x8e\xb5x", 3, 0}, // a 4-byte character does not fit
        {"\x8b\xc8\x96\xbc", 3, 2},  // CP932 pairs
        {"a\x8b\xc8\x96\xbc", 4, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cutText(c.bytes, c.limit).size(), c.kept) << c.bytes << " / " << c.limit;
}
