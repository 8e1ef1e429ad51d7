#include "orbelo/sequencer/SongTexts.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace orbelo::seq {

namespace {

// SMF meta event type numbers for the text kinds used here.
constexpr std::uint8_t kText = 0x01;
constexpr std::uint8_t kCopyright = 0x02;
constexpr std::uint8_t kTrackName = 0x03;
constexpr std::uint8_t kLyric = 0x05;

// Names passed to iconv_open; null for encodings not decoded through iconv.
const char* iconvName(TextEncoding e) {
    switch (e) {
    case TextEncoding::ShiftJis:
        return "CP932";
    case TextEncoding::EucJp:
        return "EUC-JP";
    default:
        return nullptr;
    }
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool validUtf8(std::string_view s) {
    // The lead byte sets the sequence length and the smallest code point it may encode; e.g. C0 80
    // decodes to 0, below 0x80, and is rejected as overlong.
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = p[i];
        std::size_t len = 0;
        unsigned min = 0;
        unsigned cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            len = 2, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off at the end of the string is invalid.
        if (i + len > n)
            return false;
        for (std::size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// Lets unique_ptr close the iconv descriptor on every return path.
struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

// Decodes `bytes` with iconv; `strict`: false at the first byte that does not decode, else
// such bytes become U+FFFD.
bool convert(std::string_view bytes, const char* from, bool strict, std::string& out) {
    const iconv_t raw = iconv_open("UTF-8", from);
    if (raw == reinterpret_cast<iconv_t>(-1))
        return false;
    const std::unique_ptr<void, IconvCloser> cd(raw);
    out.clear();
    // Copied because iconv takes a non-const input pointer.
    std::string in(bytes);
    char* inp = in.data();
    std::size_t inLeft = in.size();
    // Output is gathered in 256-byte pieces; E2BIG only means the piece is full, so it is appended
    // and the loop continues.
    char buffer[256];
    while (inLeft > 0) {
        char* outp = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t r = iconv(raw, &inp, &inLeft, &outp, &outLeft);
        out.append(buffer, static_cast<std::size_t>(outp - buffer));
        // A non-failing call has consumed all input, so inLeft is zero and the loop ends.
        if (r != static_cast<std::size_t>(-1))
            continue;
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (a character cut off at the end).
        if (strict)
            return false;
        // One undecodable byte becomes U+FFFD and is skipped; resetting the converter's state
        // keeps a stateful encoding from carrying a broken shift into the rest.
        out += "\xEF\xBF\xBD";
        ++inp;
        --inLeft;
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

// Half-width katakana (U+FF61..U+FF9F: EF BD A1..EF BE 9F in UTF-8) in `utf8`.
std::size_t halfWidthKana(std::string_view utf8) {
    std::size_t n = 0;
    // Counts every position where the three-byte pattern starts; strings shorter than three bytes
    // give zero.
    for (std::size_t i = 0; i + 2 < utf8.size(); ++i) {
        const auto a = static_cast<unsigned char>(utf8[i]);
        const auto b = static_cast<unsigned char>(utf8[i + 1]);
        const auto c = static_cast<unsigned char>(utf8[i + 2]);
        if (a == 0xEF && ((b == 0xBD && c >= 0xA1) || (b == 0xBE && c <= 0x9F)))
            ++n;
    }
    return n;
}

// Each byte is taken as its own code point; e.g. 0xE9 becomes C3 A9.
std::string latin1(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += ch;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string_view textOf(const Song& song, const SongEvent& e) {
    const auto data = song.data(e);
    std::string_view s(reinterpret_cast<const char*>(data.data()), data.size());
    // Some writers end their texts with a NUL.
    while (!s.empty() && s.back() == '\0')
        s.remove_suffix(1);
    return s;
}

// A string of only spaces, tabs and line ends becomes empty.
std::string trimmed(std::string s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = s.find_last_not_of(" \t\r\n");
    return s.substr(first, last - first + 1);
}

// Meta types 0x01 to 0x07 are the SMF text kinds.
bool isText(const SongEvent& e) {
    return e.kind == EventKind::Meta && e.metaType >= 0x01 && e.metaType <= 0x07;
}

} // namespace

// An empty list, or one where every piece is valid UTF-8, gives UTF-8; otherwise each piece is
// strictly decoded with both Japanese encodings, and Latin-1 is the answer when neither decodes
// all of them.
TextEncoding chooseEncoding(const std::vector<std::string_view>& pieces) {
    bool utf8 = true;
    for (const std::string_view p : pieces)
        utf8 = utf8 && validUtf8(p);
    if (utf8)
        return TextEncoding::Utf8;
    // Both Japanese encodings may decode the same bytes: EUC-JP kana read as Shift-JIS are
    // half-width katakana, which Japanese texts hardly use. Shift-JIS is taken unless it gives
    // more of those than EUC-JP does.
    struct Trial {
        TextEncoding encoding;
        bool decodes = true;
        std::size_t halfWidth = 0;
    };
    Trial trials[] = {{TextEncoding::ShiftJis}, {TextEncoding::EucJp}};
    std::string scratch;
    for (Trial& trial : trials) {
        for (const std::string_view p : pieces) {
            if (!convert(p, iconvName(trial.encoding), true, scratch)) {
                trial.decodes = false;
                break;
            }
            trial.halfWidth += halfWidthKana(scratch);
        }
    }
    // Ties in half-width count go to Shift-JIS.
    if (trials[0].decodes && (!trials[1].decodes || trials[0].halfWidth <= trials[1].halfWidth))
        return TextEncoding::ShiftJis;
    if (trials[1].decodes)
        return TextEncoding::EucJp;
    return TextEncoding::Latin1;
}

// Bytes that fail the chosen decoding fall back to Latin-1, so any input decodes to some UTF-8
// text.
std::string decodeText(std::string_view bytes, TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        if (validUtf8(bytes))
            return std::string(bytes);
        return latin1(bytes);
    case TextEncoding::ShiftJis:
    case TextEncoding::EucJp: {
        std::string out;
        if (convert(bytes, iconvName(encoding), false, out))
            return out;
        return latin1(bytes);
    }
    case TextEncoding::Latin1:
        break;
    }
    return latin1(bytes);
}

std::string LyricLine::text() const {
    std::string out;
    for (const Lyric& l : syllables)
        out += l.text;
    return out;
}

SongTexts readTexts(const Song& song) {
    SongTexts t;
    std::vector<std::string_view> pieces;
    bool hasLyrics = false;
    bool karaoke = false;
    for (const SongEvent& e : song.events) {
        if (!isText(e))
            continue;
        const std::string_view s = textOf(song, e);
        pieces.push_back(s);
        hasLyrics = hasLyrics || e.metaType == kLyric;
        // A text event starting with '@' marks a karaoke file.
        karaoke = karaoke || (e.metaType == kText && s.starts_with('@'));
    }
    t.encoding = chooseEncoding(pieces);
    // Lyric events when there are any; else the text events of a karaoke file.
    const std::uint8_t lyricType = hasLyrics ? kLyric : (karaoke ? kText : 0);

    bool breakBefore = false;
    for (const SongEvent& e : song.events) {
        if (!isText(e))
            continue;
        const std::string_view raw = textOf(song, e);
        if (e.metaType == kTrackName && e.track == 0 && t.title.empty())
            t.title = trimmed(decodeText(raw, t.encoding));
        else if (e.metaType == kCopyright && t.copyright.empty())
            t.copyright = trimmed(decodeText(raw, t.encoding));
        if (lyricType != 0 && e.metaType == lyricType) {
            // In a karaoke file lines starting with '@' are header information, not syllables.
            if (karaoke && !hasLyrics && raw.starts_with('@'))
                continue; // a karaoke header line: the file's own information
            Lyric l;
            l.time = e.time;
            l.newLine = breakBefore;
            std::string_view s = raw;
            // A leading '/' starts a new line and a leading '\' starts a new paragraph, which also
            // counts as a new line.
            if (s.starts_with('/')) {
                l.newLine = true;
                s.remove_prefix(1);
            } else if (s.starts_with('\\')) {
                l.newLine = true;
                l.newParagraph = true;
                s.remove_prefix(1);
            }
            // A line end at the syllable's end starts the next line.
            breakBefore = false;
            // Line ends after the syllable are carried into breakBefore and apply to the next
            // syllable kept.
            while (!s.empty() && (s.back() == '\r' || s.back() == '\n')) {
                breakBefore = true;
                s.remove_suffix(1);
            }
            while (!s.empty() && (s.front() == '\r' || s.front() == '\n')) {
                l.newLine = true;
                s.remove_prefix(1);
            }
            l.text = decodeText(s, t.encoding);
            // An empty syllable is kept only when it carries a line break.
            if (l.text.empty() && !l.newLine)
                continue;
            t.lyrics.push_back(std::move(l));
        } else if (e.metaType == kText) {
            t.texts.push_back(decodeText(raw, t.encoding));
        }
    }
    return t;
}

// A line opens at the first syllable and at each one marked newLine; its start is that syllable's
// time even when the syllable itself is empty.
std::vector<LyricLine> lyricLines(const std::vector<Lyric>& lyrics) {
    std::vector<LyricLine> lines;
    for (const Lyric& l : lyrics) {
        if (lines.empty() || l.newLine) {
            LyricLine line;
            line.start = l.time;
            lines.push_back(std::move(line));
        }
        if (!l.text.empty())
            lines.back().syllables.push_back(l);
    }
    // A break alone makes no line.
    std::erase_if(lines, [](const LyricLine& line) { return line.syllables.empty(); });
    return lines;
}

// Works on a file's first bytes, which may stop mid-track; anything unexpected or running past the
// available bytes gives an empty title.
std::string readTitle(std::span<const std::uint8_t> head) {
    const std::size_t n = head.size();
    auto be32 = [&](std::size_t at) {
        return std::uint32_t{head[at]} << 24 | std::uint32_t{head[at + 1]} << 16 |
               std::uint32_t{head[at + 2]} << 8 | std::uint32_t{head[at + 3]};
    };
    if (n < 14 || std::memcmp(head.data(), "MThd", 4) != 0)
        return {};
    // The first track: the first "MTrk" after the header, other chunks passed over.
    std::size_t at = 8 + std::size_t{be32(4)};
    while (at + 8 <= n && std::memcmp(head.data() + at, "MTrk", 4) != 0)
        at += 8 + std::size_t{be32(at + 4)};
    if (at + 8 > n)
        return {};
    // The track end is clamped to the available bytes, so a cut-off head is read only as far as it
    // goes.
    const std::size_t end = std::min(n, at + 8 + std::size_t{be32(at + 4)});
    at += 8;
    // A variable-length number; false when it runs past the end.
    auto number = [&](std::uint32_t& v) {
        v = 0;
        for (int i = 0; i < 4; ++i) {
            if (at >= end)
                return false;
            const std::uint8_t b = head[at++];
            v = v << 7 | (b & 0x7f);
            if (!(b & 0x80))
                return true;
        }
        return false;
    };
    std::uint8_t running = 0;
    while (at < end) {
        std::uint32_t delta = 0;
        if (!number(delta) || at >= end)
            return {};
        // A data byte in status position reuses the running status; without one the search ends.
        std::uint8_t status = head[at];
        if (status & 0x80)
            ++at;
        else if (running)
            status = running;
        else
            return {};
        std::uint32_t length = 0;
        if (status == 0xFF) {
            if (at >= end)
                return {};
            const std::uint8_t type = head[at++];
            if (!number(length) || length > end - at)
                return {};
            if (type == kTrackName) {
                const std::string_view raw(reinterpret_cast<const char*>(head.data() + at), length);
                // The encoding is chosen from the name alone, as no other song text has been read.
                return trimmed(decodeText(raw, chooseEncoding({raw})));
            }
            if (type == 0x2F)
                return {}; // the end of the track
            // Running status is cleared after meta and sysex events, so a data byte right after
            // one ends the search.
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            if (!number(length) || length > end - at)
                return {};
            running = 0;
        } else {
            running = status;
            // Channel message data length, matching dataBytesOf: one byte for 0xCn and 0xDn, two
            // otherwise.
            length = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            // System status bytes other than F0, F7 and FF end the search.
            if (status >= 0xF0)
                return {};
        }
        at += length;
    }
    return {};
}

} // namespace orbelo::seq
