#pragma once
// The texts a Standard MIDI File carries: its own title (the first track's name), the
// copyright, text events and lyrics with their times, decoded to UTF-8. One encoding is
// chosen for the whole file, since a file is written by one program: UTF-8 when every text is
// valid UTF-8, else Shift-JIS (CP932) or EUC-JP, whichever decodes every text without error
// (CP932 when both do), else Latin-1, which decodes anything.

#include "orbelo/sequencer/Song.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbelo::seq {

enum class TextEncoding { Utf8, ShiftJis, EucJp, Latin1 };

// One sung syllable (or a text event of a karaoke file), as the file times it.
struct Lyric {
    SongMicros time = 0;
    std::string text;          // without the karaoke marks and line ends
    bool newLine = false;      // it starts a line ("/" of a .kar file, or a line end before)
    bool newParagraph = false; // it starts a paragraph ("\" of a .kar file)
};

// The syllables of one line of lyrics, as a lyrics display shows them.
struct LyricLine {
    SongMicros start = 0;
    std::vector<Lyric> syllables;
    std::string text() const;
};

struct SongTexts {
    TextEncoding encoding = TextEncoding::Utf8;
    std::string title;              // the first sequence/track name of the first track; empty: none
    std::string copyright;          // the first copyright notice
    std::vector<std::string> texts; // text events that are not lyrics, in time order
    std::vector<Lyric> lyrics;      // in time order
};

// The encoding the texts `pieces` are read in, by the rule above.
TextEncoding chooseEncoding(const std::vector<std::string_view>& pieces);
// `bytes` in `encoding` as UTF-8; bytes that do not decode become U+FFFD.
std::string decodeText(std::string_view bytes, TextEncoding encoding);

// The song's texts. Lyrics are the lyric events (FF 05) of every track; a file without any
// whose text events follow the karaoke (.kar) convention (header lines starting with "@",
// "/" and "\" starting lines and paragraphs) has those text events as its lyrics instead,
// the "@" lines left out.
SongTexts readTexts(const Song& song);

// The file's own title (as readTexts gives it) from the start of its bytes alone: the header
// and the first track as far as `head` holds them, the events read only up to its first
// name. Decoded by the rule above applied to the title itself. Empty when there is none or
// the bytes are no MIDI file. For lists of many files, where reading each whole is too slow.
std::string readTitle(std::span<const std::uint8_t> head);

// The lyrics cut into lines at their line and paragraph starts.
std::vector<LyricLine> lyricLines(const std::vector<Lyric>& lyrics);

} // namespace orbelo::seq
