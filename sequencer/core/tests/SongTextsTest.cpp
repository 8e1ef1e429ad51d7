#include "orbelo/sequencer/SongTexts.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/smf/Writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orbelo::seq;
using orbelo::smf::Bytes;
using orbelo::smf::TrackWriter;

namespace {

// 96 ticks a quarter at 120 bpm: a tick is 5208 us, a quarter 500 ms.
constexpr int kPpq = 96;

Song read(const std::vector<Bytes>& tracks) {
    Song song;
    const Bytes bytes = orbelo::smf::file(1, kPpq, tracks);
    EXPECT_EQ(readSong(bytes, song), kOk);
    return song;
}

struct EncodingCase {
    const char* name;
    std::vector<std::string> texts; // the raw bytes of the file's texts
    TextEncoding expected;
    const char* firstDecoded;
};

void PrintTo(const EncodingCase& c, std::ostream* os) {
    *os << c.name;
}

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

// One encoding for the whole file, by the first of UTF-8, CP932, EUC-JP that decodes every
// text, else Latin-1.
TEST_P(Encodings, AreChosenForTheWholeFile) {
    const EncodingCase& c = GetParam();
    TrackWriter t;
    t.meta(0, 0x03, c.texts[0]);
    for (std::size_t i = 1; i < c.texts.size(); ++i)
        t.meta(static_cast<std::int64_t>(i), 0x01, c.texts[i]);
    const SongTexts texts = readTexts(read({t.body()}));
    EXPECT_EQ(texts.encoding, c.expected);
    EXPECT_EQ(texts.title, c.firstDecoded);
    // The title alone, from the start of the file, reads the same.
    TrackWriter titled;
    titled.meta(0, 0x03, c.texts[0]);
    EXPECT_EQ(readTitle(orbelo::smf::file(1, kPpq, {titled.body()})), c.firstDecoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Encodings,
    ::testing::Values(
        EncodingCase{"Ascii", {"Song", "text"}, TextEncoding::Utf8, "Song"},
        EncodingCase{"Utf8", {"さくら", "歌"}, TextEncoding::Utf8, "さくら"},
        // さくら in Shift-JIS, 歌 too.
        EncodingCase{
            "ShiftJis", {"\x82\xb3\x82\xad\x82\xe7", "\x89\xcc"}, TextEncoding::ShiftJis, "さくら"},
        // さくら and 歌 in EUC-JP: as Shift-JIS they would be half-width katakana.
        EncodingCase{
            "EucJp", {"\xa4\xb5\xa4\xaf\xa4\xe9", "\xb2\xce"}, TextEncoding::EucJp, "さくら"},
        // 0x80 alone decodes in neither Japanese encoding.
        EncodingCase{"Latin1", {"Caf\xe9", "\x80"}, TextEncoding::Latin1, "Café"},
        // One Shift-JIS text makes the whole file Shift-JIS, its ASCII title included.
        EncodingCase{
            "MixedAsciiAndShiftJis", {"Title", "\x89\xcc"}, TextEncoding::ShiftJis, "Title"}));

TEST(SongTexts, TitleIsTheFirstTracksNameAndCopyrightTheFirstNotice) {
    TrackWriter first;
    first.meta(0, 0x02, "(c) 1901 Someone");
    first.meta(0, 0x03, "  Gymnopedie  ");
    first.meta(0, 0x03, "second name");
    TrackWriter second;
    second.meta(0, 0x03, "Piano");
    const SongTexts t = readTexts(read({first.body(), second.body()}));
    EXPECT_EQ(t.title, "Gymnopedie");
    EXPECT_EQ(t.copyright, "(c) 1901 Someone");

    // A name in another track only is no title of the file.
    TrackWriter bare;
    bare.event(0, {0x90, 60, 100});
    EXPECT_EQ(readTexts(read({bare.body(), second.body()})).title, "");
}

// The title from the start of a file alone: after notes, running status, a sysex and other
// meta events it is still found; the start of a file cut anywhere, or what is no MIDI file,
// gives none and reads nothing beyond what it was given.
TEST(SongTexts, TitleFromTheStartOfTheFileAlone) {
    TrackWriter first;
    first.event(0, {0x90, 60, 100});
    first.event(10, {0x90, 62, 100}); // running status once written
    first.event(10, {0xF0, 0x03, 0x7E, 0x09, 0xF7});
    first.meta(0, 0x01, "text first");
    first.meta(20, 0x03, "  Late Name ");
    TrackWriter second;
    second.meta(0, 0x03, "Other");
    const Bytes file = orbelo::smf::file(1, kPpq, {first.body(), second.body()});
    EXPECT_EQ(readTitle(file), "Late Name");
    EXPECT_EQ(readTexts(read({first.body(), second.body()})).title, "Late Name");
    for (std::size_t cut = 0; cut < file.size() / 2; ++cut)
        EXPECT_EQ(readTitle(std::span(file.data(), cut)), "") << cut;

    TrackWriter untitled;
    untitled.event(0, {0x90, 60, 100});
    EXPECT_EQ(readTitle(orbelo::smf::file(1, kPpq, {untitled.body(), second.body()})), "");
    const std::string text = "RIFF....not a MIDI file at all";
    EXPECT_EQ(readTitle(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())),
              "");
}

TEST(SongTexts, LyricEventsFromEveryTrackWithTheirTimesAndLineEnds) {
    TrackWriter a;
    a.meta(0, 0x05, "Twin");
    a.meta(96, 0x05, "kle\r");
    a.meta(288, 0x05, "lit");
    TrackWriter b;
    b.meta(192, 0x05, "twin");
    b.meta(240, 0x05, "kle\n");
    b.meta(300, 0x01, "a text event stays a text");
    const SongTexts t = readTexts(read({a.body(), b.body()}));
    ASSERT_EQ(t.lyrics.size(), 5u);
    EXPECT_EQ(t.lyrics[0].text, "Twin");
    EXPECT_EQ(t.lyrics[1].time, 500000);
    EXPECT_EQ(t.lyrics[2].text, "twin");
    EXPECT_TRUE(t.lyrics[2].newLine);
    EXPECT_FALSE(t.lyrics[3].newLine);
    EXPECT_TRUE(t.lyrics[4].newLine);
    EXPECT_EQ(t.texts, std::vector<std::string>{"a text event stays a text"});

    const auto lines = lyricLines(t.lyrics);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text(), "Twinkle");
    EXPECT_EQ(lines[1].text(), "twinkle");
    EXPECT_EQ(lines[1].start, 1000000);
    EXPECT_EQ(lines[2].text(), "lit");
}

// A .kar file: its words are text events, "@" lines are its header, "/" starts a line and
// "\" a paragraph.
TEST(SongTexts, KaraokeTextEventsAreTheLyrics) {
    TrackWriter words;
    words.meta(0, 0x01, "@KMIDI KARAOKE FILE");
    words.meta(0, 0x01, "@TSakura");
    words.meta(96, 0x01, "\\Sa");
    words.meta(144, 0x01, "ku");
    words.meta(192, 0x01, "ra");
    words.meta(288, 0x01, "/ya");
    words.meta(336, 0x01, "yoi");
    const SongTexts t = readTexts(read({TrackWriter().body(), words.body()}));
    ASSERT_EQ(t.lyrics.size(), 5u);
    EXPECT_TRUE(t.lyrics[0].newParagraph);
    EXPECT_EQ(t.lyrics[0].text, "Sa");
    EXPECT_TRUE(t.lyrics[3].newLine);
    EXPECT_FALSE(t.lyrics[3].newParagraph);
    const auto lines = lyricLines(t.lyrics);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text(), "Sakura");
    EXPECT_EQ(lines[1].text(), "yayoi");
    EXPECT_TRUE(t.texts.empty());
}

TEST(SongTexts, BrokenBytesNeverCrashAndDecodeToReplacementCharacters) {
    // A Shift-JIS file whose last text is cut inside a character.
    EXPECT_EQ(decodeText("\x82\xb3\x82", TextEncoding::ShiftJis), "さ\xEF\xBF\xBD");
    EXPECT_EQ(decodeText("", TextEncoding::EucJp), "");
    TrackWriter t;
    t.meta(0, 0x05, std::string("\0\xff\xfe", 3));
    t.meta(0, 0x05, "");
    const SongTexts texts = readTexts(read({t.body()}));
    for (const Lyric& l : texts.lyrics)
        EXPECT_FALSE(l.text.empty());
}

} // namespace
