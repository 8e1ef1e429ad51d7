/*
 * Parses a text notation for one voice into timed notes. Reader walks the text once, token by
 * token. A bar sign checks that the time reached falls on a barline after the meter's pickup, and
 * a backslash with letters sets the velocity. Angle brackets make a chord, r a rest and a to g a
 * single note. Duration, loudness and ties carry over between tokens through Reader's fields. The
 * first error stops parsing, keeping the notes read so far and a message in Voice.error.
 */
#include "Notation.h"

#include <array>
#include <cctype>
#include <map>

namespace orbelo::demo {

namespace {

struct Loudness {
    std::string_view mark;
    int velocity;
};
// Marks must match whole: a backslash followed by mf sets 82, while one followed by mfx fails.
// Without any mark, notes use kDefaultVelocity, the same 82.
constexpr std::array<Loudness, 6> kLoudness{{
    {"pp", 40},
    {"p", 54},
    {"mp", 68},
    {"mf", 82},
    {"f", 96},
    {"ff", 110},
}};
constexpr int kDefaultVelocity = 82;

class Reader {
public:
    Reader(std::string_view text, const Meter& meter) : text_(text), meter_(meter) {}

    // Each handler consumes its own token and returns false after fail has set the error. end is
    // still set to the time reached, so a failed parse keeps the partial voice.
    Voice run() {
        while (skipBlanks()) {
            const char c = text_[pos_];
            bool ok = true;
            if (c == '|')
                ok = barCheck();
            else if (c == '\\')
                ok = loudness();
            else if (c == '<')
                ok = chord();
            else if (c == 'r')
                ok = rest();
            else if (c >= 'a' && c <= 'g')
                ok = single();
            else
                ok = fail("unexpected character");
            if (!ok)
                break;
        }
        voice_.end = now_;
        return std::move(voice_);
    }

private:
    bool skipBlanks() {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
        return pos_ < text_.size();
    }

    // Quotes the text from pos_ to the next blank. The bar number is one past bars_, which only a
    // passing bar check updates.
    bool fail(std::string_view what) {
        const std::size_t from = pos_;
        std::size_t to = from;
        while (to < text_.size() && !std::isspace(static_cast<unsigned char>(text_[to])))
            ++to;
        voice_.error = std::string(what) + " at \"" + std::string(text_.substr(from, to - from)) +
                       "\" in bar " + std::to_string(bars_ + 1);
        return false;
    }

    // Example in 3/4 without a pickup: a bar is 3 quarters, so a bar sign after 4 quarters is off
    // by one quarter's ticks, and one before the pickup ends reports the negative distance.
    bool barCheck() {
        const std::int64_t bar = barTicks(meter_);
        const std::int64_t since = now_ - meter_.pickup;
        if (since < 0 || since % bar != 0) {
            const std::int64_t off = since < 0 ? since : since % bar;
            return fail("bar check off by " + std::to_string(off) + " ticks");
        }
        bars_ = static_cast<int>(since / bar);
        ++pos_;
        return true;
    }

    bool loudness() {
        std::size_t end = pos_ + 1;
        while (end < text_.size() && std::isalpha(static_cast<unsigned char>(text_[end])))
            ++end;
        const std::string_view mark = text_.substr(pos_ + 1, end - pos_ - 1);
        for (const auto& l : kLoudness) {
            if (l.mark == mark) {
                velocity_ = l.velocity;
                pos_ = end;
                return true;
            }
        }
        return fail("unknown loudness mark");
    }

    // Reads a pitch at pos_; -1 when there is none.
    int pitch() {
        static const std::map<char, int> steps{{'c', 0}, {'d', 2}, {'e', 4}, {'f', 5},
                                               {'g', 7}, {'a', 9}, {'b', 11}};
        if (pos_ >= text_.size())
            return -1;
        const auto step = steps.find(text_[pos_]);
        if (step == steps.end())
            return -1;
        int p = 48 + step->second;
        ++pos_;
        for (;;) {
            if (text_.substr(pos_, 2) == "is") {
                ++p;
                pos_ += 2;
            } else if (text_.substr(pos_, 2) == "es") {
                --p;
                pos_ += 2;
            } else {
                break;
            }
        }
        while (pos_ < text_.size() && (text_[pos_] == '\'' || text_[pos_] == ',')) {
            p += text_[pos_] == '\'' ? 12 : -12;
            ++pos_;
        }
        return p;
    }

    // Reads an optional duration with dots; keeps the last one when none is written.
    bool duration() {
        std::size_t end = pos_;
        while (end < text_.size() && std::isdigit(static_cast<unsigned char>(text_[end])))
            ++end;
        if (end > pos_) {
            const int d = std::stoi(std::string(text_.substr(pos_, end - pos_)));
            if (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32 && d != 64)
                return fail("unknown duration");
            std::int64_t ticks = kTicksPerQuarter * 4 / d;
            std::int64_t add = ticks / 2;
            pos_ = end;
            while (pos_ < text_.size() && text_[pos_] == '.') {
                ticks += add;
                add /= 2;
                ++pos_;
            }
            length_ = ticks;
        } else if (pos_ < text_.size() && text_[pos_] == '.') {
            return fail("dot without a duration");
        }
        if (text_.substr(pos_, 1) == "*") {
            std::size_t n = pos_ + 1;
            while (n < text_.size() && std::isdigit(static_cast<unsigned char>(text_[n])))
                ++n;
            if (n == pos_ + 1)
                return fail("multiplier without a number");
            repeat_ = std::stoi(std::string(text_.substr(pos_ + 1, n - pos_ - 1)));
            pos_ = n;
        } else {
            repeat_ = 1;
        }
        return true;
    }

    bool tieMark() {
        if (pos_ < text_.size() && text_[pos_] == '~') {
            ++pos_;
            return true;
        }
        return false;
    }

    // A token may end at a blank, at the end of the text or at a bar sign, so c4| reads as a note
    // followed by a bar check.
    bool endOfToken() {
        if (pos_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[pos_])) &&
            text_[pos_] != '|')
            return fail("unexpected character");
        return true;
    }

    // A pitch is extended rather than sounded again only if it was tied in the previous event and
    // that note ends exactly now. tied_ is replaced each time, so a tie reaches only the next note
    // or chord. Example: c4~ c4~ c4 gives one c three quarters long.
    void sound(const std::vector<int>& pitches, bool tie) {
        std::map<int, std::size_t> next;
        for (int p : pitches) {
            const auto held = tied_.find(p);
            if (held != tied_.end() &&
                voice_.notes[held->second].start + voice_.notes[held->second].length == now_) {
                voice_.notes[held->second].length += length_;
                if (tie)
                    next[p] = held->second;
                continue;
            }
            voice_.notes.push_back({p, now_, length_, velocity_});
            if (tie)
                next[p] = voice_.notes.size() - 1;
        }
        tied_ = std::move(next);
        now_ += length_;
    }

    bool single() {
        const std::size_t at = pos_;
        const int p = pitch();
        if (p < 0) {
            // Rewinds so the error quotes the whole token.
            pos_ = at;
            return fail("not a note");
        }
        if (!duration())
            return false;
        // Only rests accept a multiplier.
        if (repeat_ != 1)
            return fail("multiplier on a note");
        const bool tie = tieMark();
        if (!endOfToken())
            return false;
        if (p < 0 || p > 127)
            return fail("pitch out of range");
        sound({p}, tie);
        return true;
    }

    // Pitches inside the brackets are separated by blanks and share the duration and tie written
    // after the closing bracket.
    bool chord() {
        ++pos_;
        std::vector<int> pitches;
        for (;;) {
            if (!skipBlanks())
                return fail("chord without '>'");
            if (text_[pos_] == '>') {
                ++pos_;
                break;
            }
            const int p = pitch();
            if (p < 0 || p > 127)
                return fail("not a note in a chord");
            pitches.push_back(p);
        }
        if (pitches.empty())
            return fail("empty chord");
        if (!duration())
            return false;
        if (repeat_ != 1)
            return fail("multiplier on a chord");
        const bool tie = tieMark();
        if (!endOfToken())
            return false;
        sound(pitches, tie);
        return true;
    }

    // A rest breaks every tie and may repeat: r1*3 advances three whole notes.
    bool rest() {
        ++pos_;
        if (!duration())
            return false;
        if (!endOfToken())
            return false;
        tied_.clear();
        now_ += length_ * repeat_;
        return true;
    }

    std::string_view text_;
    Meter meter_;
    std::size_t pos_ = 0;
    std::int64_t now_ = 0;
    // Duration carries over between tokens and starts at a quarter.
    std::int64_t length_ = kTicksPerQuarter;
    int repeat_ = 1;
    int velocity_ = kDefaultVelocity;
    // Bar reached at the last passing bar check; used only in error messages.
    int bars_ = 0;
    std::map<int, std::size_t> tied_; // pitch -> note that a tie carries on
    Voice voice_;
};

} // namespace

// Integer arithmetic on whole-note ticks: 6/8 gives 4 * 6 / 8 = 3 quarters.
std::int64_t barTicks(const Meter& m) {
    return std::int64_t{kTicksPerQuarter} * 4 * m.numerator / m.denominator;
}

Voice parseVoice(std::string_view text, const Meter& meter) {
    return Reader(text, meter).run();
}

// Octaves count from -1, so 60 is C4, and 48, a plain c in the notation, is C3.
std::string pitchName(int pitch) {
    static constexpr std::array<const char*, 12> names{"C",  "C#", "D",  "D#", "E",  "F",
                                                       "F#", "G",  "G#", "A",  "A#", "B"};
    return std::string(names[static_cast<std::size_t>(pitch % 12)]) +
           std::to_string(pitch / 12 - 1);
}

} // namespace orbelo::demo
