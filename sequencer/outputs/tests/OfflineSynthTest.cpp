#include "TestAudio.h"
#include "orbelo/outputs/Synth.h"
#include "orbelo/sequencer/Errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbelo::out;
using orbelo::out::test::firstAbove;
using orbelo::out::test::peak;
namespace fs = std::filesystem;

namespace {

constexpr Nanos kMs = 1'000'000;
constexpr std::int64_t frameAt(Nanos t) {
    return t * OfflineSynth::kSampleRate / 1'000'000'000;
}

std::unique_ptr<OfflineSynth> openSynth(SynthReset reset = SynthReset::GM) {
    SynthOptions o;
    o.reset = reset;
    SynthError e;
    auto s = OfflineSynth::open(o, e);
    EXPECT_TRUE(s) << e.message;
    return s;
}

void msg(OfflineSynth& s, Nanos due, std::initializer_list<std::uint8_t> bytes) {
    s.send(std::span<const std::uint8_t>(bytes.begin(), bytes.size()), due);
}

} // namespace

TEST(OfflineSynth, NotesSoundAndFallSilentAfterAllNotesOff) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 0, {0xC0, 0});       // piano
    msg(*s, 0, {0xB0, 64, 127}); // sustain pedal down: all-notes-off must still end them
    for (int i = 0; i < 4; ++i) {
        msg(*s, (200 + i * 100) * kMs, {0x90, static_cast<std::uint8_t>(60 + i * 4), 100});
    }
    msg(*s, 1000 * kMs, {0xB0, 64, 0});
    msg(*s, 1000 * kMs, {0xB0, 123, 0});
    s->renderUntil(4000 * kMs, out);

    EXPECT_EQ(peak(out, 0, frameAt(190 * kMs)), 0); // nothing before the first note
    EXPECT_GT(peak(out, frameAt(200 * kMs), frameAt(900 * kMs)), 3000);
    // Release and reverb tail are over well within 2 s.
    EXPECT_LT(peak(out, frameAt(3000 * kMs), frameAt(4000 * kMs)), 8);

    const auto before = out.size();
    s->renderTail(out);
    EXPECT_LT(out.size() - before, static_cast<std::size_t>(OfflineSynth::kSampleRate)); // quiet
    EXPECT_EQ(s->framesRendered() * 2, static_cast<std::int64_t>(out.size()));
}

TEST(OfflineSynth, TheTailRunsUntilTheSoundHasDiedAway) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 0, {0xC0, 48}); // strings: a long release
    msg(*s, 0, {0x90, 60, 110});
    msg(*s, 500 * kMs, {0x80, 60, 0});
    s->renderUntil(500 * kMs, out);
    const auto song = out.size() / 2;
    s->renderTail(out);
    const auto frames = static_cast<std::int64_t>(out.size() / 2);
    EXPECT_GT(frames, static_cast<std::int64_t>(song) + frameAt(100 * kMs));
    EXPECT_GT(peak(out, static_cast<std::int64_t>(song), static_cast<std::int64_t>(song) + 64),
              100);
    EXPECT_LT(peak(out, frames - 2048, frames), 2);
}

// Drum hits at due times that do not fall on block boundaries start on the nearest block.
TEST(OfflineSynth, OnsetsLandWithinOneBlockOfTheirDueTime) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    std::vector<Nanos> due;
    for (int i = 0; i < 12; ++i) {
        due.push_back(100 * kMs + i * (250 * kMs + 7'321'000));
    }
    for (Nanos d : due) {
        msg(*s, d, {0x99, 76, 127}); // hi wood block: a sharp attack
        msg(*s, d + 50 * kMs, {0x89, 76, 0});
    }
    s->renderUntil(due.back() + 500 * kMs, out);
    for (Nanos d : due) {
        const auto onset = firstAbove(out, frameAt(d) - 200, 200);
        ASSERT_GE(onset, 0);
        EXPECT_LE(std::abs(onset - frameAt(d)), 64) << "due frame " << frameAt(d);
    }
}

struct ResetCase {
    SynthReset reset;
    bool heard;
};
std::string nameOf(SynthReset reset) {
    switch (reset) {
    case SynthReset::GM:
        return "GM";
    case SynthReset::GS:
        return "GS";
    case SynthReset::XG:
        return "XG";
    case SynthReset::None:
        break;
    }
    return "None";
}
void PrintTo(const ResetCase& c, std::ostream* os) {
    *os << "reset " << nameOf(c.reset);
}
class SongChange : public testing::TestWithParam<ResetCase> {};

// A piece that turned channel 1 down to nothing leaves it silent for the next piece only when
// the synthesizer is not reset between them.
TEST_P(SongChange, ResetsControllers) {
    auto s = openSynth(GetParam().reset);
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 0, {0xB0, 7, 0});
    s->renderUntil(100 * kMs, out);
    s->songChanged();
    msg(*s, 200 * kMs, {0x90, 60, 100});
    s->renderUntil(700 * kMs, out);
    const int p = peak(out, frameAt(200 * kMs), frameAt(700 * kMs));
    if (GetParam().heard) {
        EXPECT_GT(p, 1000);
    } else {
        EXPECT_EQ(p, 0);
    }
}
INSTANTIATE_TEST_SUITE_P(Modes, SongChange,
                         testing::Values(ResetCase{SynthReset::GM, true},
                                         ResetCase{SynthReset::GS, true},
                                         ResetCase{SynthReset::XG, true},
                                         ResetCase{SynthReset::None, false}),
                         [](const auto& info) { return nameOf(info.param.reset); });

TEST(OfflineSynth, DiscardedMessagesNeverSound) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 300 * kMs, {0x90, 60, 100});
    msg(*s, 400 * kMs, {0x90, 64, 100});
    s->renderUntil(100 * kMs, out);
    s->discardPending();
    msg(*s, 500 * kMs, {0x90, 67, 100}); // sent after the discard: plays
    s->renderUntil(800 * kMs, out);
    EXPECT_EQ(peak(out, 0, frameAt(495 * kMs)), 0);
    EXPECT_GT(peak(out, frameAt(500 * kMs), frameAt(800 * kMs)), 1000);
}

struct BadFont {
    enum Kind { File, Fifo, Folder };
    const char* name;
    const char* content; // null: the file does not exist (for a File)
    std::size_t size;
    const char* why;
    Kind kind = File;
};
void PrintTo(const BadFont& f, std::ostream* os) {
    *os << f.name;
}
class BrokenSoundFont : public testing::TestWithParam<BadFont> {};

TEST_P(BrokenSoundFont, GivesAnErrorNamingTheFile) {
    const fs::path dir = fs::temp_directory_path() / ("orbelo-sf-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path path = dir / GetParam().name;
    if (GetParam().kind == BadFont::Fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    } else if (GetParam().kind == BadFont::Folder) {
        fs::create_directory(path);
    } else if (GetParam().content) {
        std::ofstream(path, std::ios::binary)
            .write(GetParam().content, static_cast<std::streamsize>(GetParam().size));
    }
    SynthOptions o;
    o.soundFont = path.string();
    SynthError e;
    ::alarm(20); // a FIFO without a writer would hold a plain open forever
    EXPECT_FALSE(OfflineSynth::open(o, e));
    ::alarm(0);
    EXPECT_EQ(e.code, orbelo::seq::kErrCannotLoadDriver);
    EXPECT_NE(e.message.find(path.string()), std::string::npos) << e.message;
    EXPECT_NE(e.message.find(GetParam().why), std::string::npos) << e.message;
    fs::remove_all(dir);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSoundFont,
    testing::Values(BadFont{"missing.sf2", nullptr, 0, "cannot be read"},
                    BadFont{"text.sf2", "not a soundfont at all", 22, "not a SoundFont"},
                    BadFont{"wave.sf2", "RIFF\x04\0\0\0WAVE", 12, "not a SoundFont"},
                    // The right magic but nothing behind it: FluidSynth's own loader refuses.
                    BadFont{"truncated.sf2", "RIFF\x04\0\0\0sfbkLIST", 16, "cannot be loaded"},
                    // No regular file: refused at once, as a file that cannot be read.
                    BadFont{"fifo.sf2", nullptr, 0, "cannot be read", BadFont::Fifo},
                    BadFont{"folder.sf2", nullptr, 0, "cannot be read", BadFont::Folder}),
    [](const auto& info) {
        const std::string file = info.param.name;
        return file.substr(0, file.find('.'));
    });

TEST(OfflineSynth, TheEnvironmentNamesTheDefaultSoundFont) {
    ::setenv("ORBELO_SOUNDFONT", "/somewhere/else.sf3", 1);
    EXPECT_EQ(defaultSoundFont(), "/somewhere/else.sf3");
    ::unsetenv("ORBELO_SOUNDFONT");
    EXPECT_EQ(defaultSoundFont(), "/usr/share/sounds/sf2/TimGM6mb.sf2");
}

struct GainEnvironment {
    const char* name;
    const char* value; // null: not set
    double gain;
};
void PrintTo(const GainEnvironment& g, std::ostream* os) {
    *os << "ORBELO_GAIN=" << (g.value ? g.value : "(not set)");
}
class DefaultGain : public testing::TestWithParam<GainEnvironment> {};

TEST_P(DefaultGain, ComesFromTheEnvironmentWhenItIsANumberInRange) {
    if (GetParam().value) {
        ::setenv("ORBELO_GAIN", GetParam().value, 1);
    } else {
        ::unsetenv("ORBELO_GAIN");
    }
    EXPECT_DOUBLE_EQ(defaultGain(), GetParam().gain);
    ::unsetenv("ORBELO_GAIN");
}
INSTANTIATE_TEST_SUITE_P(Values, DefaultGain,
                         testing::Values(GainEnvironment{"NotSet", nullptr, kDefaultGain},
                                         GainEnvironment{"Empty", "", kDefaultGain},
                                         GainEnvironment{"Fraction", "0.3", 0.3},
                                         GainEnvironment{"Zero", "0", 0.0},
                                         GainEnvironment{"Ten", "10", 10.0},
                                         GainEnvironment{"AboveTen", "10.5", kDefaultGain},
                                         GainEnvironment{"Negative", "-1", kDefaultGain},
                                         GainEnvironment{"TrailingLetter", "0.3x", kDefaultGain},
                                         GainEnvironment{"Word", "loud", kDefaultGain}),
                         [](const auto& info) { return std::string(info.param.name); });

// The engine silences with sustain off, All Sound Off, Reset All Controllers and All Notes Off
// in one go: the sound must stop at once, not fade out as after a note-off.
class AllSoundOff : public testing::TestWithParam<std::vector<std::uint8_t>> {};

TEST_P(AllSoundOff, CutsAtOnceWhateverFollowsIt) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 0, {0xB0, 91, 0}); // no reverb or chorus: the dry sound is measured
    msg(*s, 0, {0xB0, 93, 0});
    msg(*s, 0, {0xC0, 19}); // organ: full level until it is ended
    msg(*s, 0, {0x90, 60, 110});
    for (std::uint8_t cc : GetParam()) {
        msg(*s, 500 * kMs, {0xB0, cc, 0});
    }
    s->renderUntil(800 * kMs, out);
    const int playing = peak(out, frameAt(300 * kMs), frameAt(500 * kMs));
    ASSERT_GT(playing, 1000);
    EXPECT_LT(peak(out, frameAt(510 * kMs), frameAt(800 * kMs)), playing / 10);
}
INSTANTIATE_TEST_SUITE_P(Orders, AllSoundOff,
                         testing::Values(std::vector<std::uint8_t>{120},
                                         std::vector<std::uint8_t>{120, 123},
                                         std::vector<std::uint8_t>{64, 120, 121, 123},
                                         std::vector<std::uint8_t>{64, 66, 67, 120, 121, 123}),
                         [](const auto& info) {
                             std::string name = "Controllers";
                             for (std::uint8_t c : info.param)
                                 name += "_" + std::to_string(c);
                             return name;
                         });

// What the player sends to silence a channel on a stop or a pause.
constexpr std::uint8_t kSilence[] = {64, 66, 67, 120, 121, 123};

// A stop must be heard at once: the voices, the reverb and chorus they fed and the limiter's
// delay all fall below -60 dBFS within 50 ms, whatever the instrument and the effect sends;
// the next note sounds again.
struct HeldChord {
    const char* name;
    std::uint8_t program;
    std::uint8_t reverb; // CC 91
    std::uint8_t chorus; // CC 93
};
void PrintTo(const HeldChord& c, std::ostream* os) {
    *os << c.name;
}

class SilenceAfterAHeldChord : public testing::TestWithParam<HeldChord> {};

TEST_P(SilenceAfterAHeldChord, FallsBelowMinus60DbfsWithin50Ms) {
    const HeldChord c = GetParam();
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    for (std::uint8_t ch = 0; ch < 2; ++ch) {
        const auto cc = static_cast<std::uint8_t>(0xB0 | ch);
        msg(*s, 0, {static_cast<std::uint8_t>(0xC0 | ch), c.program});
        msg(*s, 0, {cc, 91, c.reverb});
        msg(*s, 0, {cc, 93, c.chorus});
        msg(*s, 0, {cc, 64, 127}); // the pedal holds the chord
        for (std::uint8_t key : {48, 55, 60, 64, 67}) {
            msg(*s, 10 * kMs, {static_cast<std::uint8_t>(0x90 | ch), key, 112});
        }
    }
    constexpr Nanos kStop = 1500 * kMs;
    for (std::uint8_t ch = 0; ch < 2; ++ch) {
        for (std::uint8_t control : kSilence) {
            msg(*s, kStop, {static_cast<std::uint8_t>(0xB0 | ch), control, 0});
        }
    }
    // Playing again: the next note is heard as loud as before.
    constexpr Nanos kAgain = kStop + 1000 * kMs;
    msg(*s, kAgain, {0xC0, c.program});
    msg(*s, kAgain, {0x90, 60, 112});
    s->renderUntil(kAgain + 500 * kMs, out);
    ASSERT_GT(peak(out, frameAt(1000 * kMs), frameAt(kStop)), 1000) << c.name;
    const int floor = 33; // -60 dBFS of 16-bit full scale
    EXPECT_LT(peak(out, frameAt(kStop + 50 * kMs), frameAt(kAgain)), floor) << c.name;
    EXPECT_GT(peak(out, frameAt(kAgain), frameAt(kAgain + 500 * kMs)), 1000) << c.name;
}
INSTANTIATE_TEST_SUITE_P(Instruments, SilenceAfterAHeldChord,
                         testing::Values(HeldChord{"PianoDefaultEffects", 0, 40, 0},
                                         HeldChord{"PianoFullReverb", 0, 127, 0},
                                         HeldChord{"StringsFullReverbAndChorus", 48, 127, 127},
                                         HeldChord{"OrganDry", 19, 0, 0}),
                         [](const testing::TestParamInfo<HeldChord>& info) {
                             return std::string(info.param.name);
                         });

// All Sound Off on one part while another still plays is part of the music: the reverb of
// the part that plays on is heard, and so is the part.
TEST(OfflineSynth, AllSoundOffOnOnePartLeavesTheOthersSounding) {
    auto s = openSynth();
    ASSERT_TRUE(s);
    std::vector<std::int16_t> out;
    msg(*s, 0, {0xC0, 19});
    msg(*s, 0, {0xC1, 19});
    msg(*s, 0, {0x90, 60, 110});
    msg(*s, 0, {0x91, 67, 110});
    msg(*s, 500 * kMs, {0xB0, 120, 0});
    s->renderUntil(1000 * kMs, out);
    const int both = peak(out, frameAt(300 * kMs), frameAt(500 * kMs));
    ASSERT_GT(both, 1000);
    EXPECT_GT(peak(out, frameAt(600 * kMs), frameAt(1000 * kMs)), both / 4);
}
