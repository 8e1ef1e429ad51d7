#include "orbelo/outputs/Render.h"
#include "FortissimoSong.h"
#include "TestAudio.h"
#include "orbelo/sequencer/Errors.h"
#include "orbelo/smf/Writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

using namespace orbelo::out;
using orbelo::out::test::peak;
using orbelo::out::test::readWav;
namespace fs = std::filesystem;

namespace {

std::shared_ptr<orbelo::seq::Song> loadSong(const std::string& name) {
    const char* root = std::getenv("ORBELO_TESTDATA");
    std::ifstream in(std::string(root ? root : "testdata") + "/midi/jazz-soft/" + name,
                     std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto song = std::make_shared<orbelo::seq::Song>();
    if (orbelo::seq::readSong(bytes, *song) != orbelo::seq::kOk) {
        return nullptr;
    }
    return song;
}

std::shared_ptr<orbelo::seq::Song> songOf(const std::vector<std::uint8_t>& bytes) {
    auto song = std::make_shared<orbelo::seq::Song>();
    if (orbelo::seq::readSong(bytes, *song) != orbelo::seq::kOk) {
        return nullptr;
    }
    return song;
}

struct Level {
    std::int64_t clipped = 0; // samples at full scale
    // Samples sitting flat at the top: the third and later of equal samples in a row on one
    // channel, from 29000 (just under the limiter's ceiling of -1 dBFS) up. A limiter that only
    // clamps makes them at its ceiling, below full scale; one that lowers the gain does not.
    std::int64_t flatTops = 0;
    int peak = 0;
    double rms = 0; // of full scale
};

Level levelOf(const std::vector<std::int16_t>& audio) {
    Level level;
    double squares = 0;
    for (std::size_t i = 0; i < audio.size(); ++i) {
        const std::int16_t s = audio[i];
        const int a = std::abs(static_cast<int>(s));
        level.clipped += a >= 32767;
        level.flatTops += a >= 29000 && i >= 4 && audio[i - 2] == s && audio[i - 4] == s;
        level.peak = std::max(level.peak, a);
        squares += static_cast<double>(s) * s;
    }
    level.rms = audio.empty() ? 0 : std::sqrt(squares / static_cast<double>(audio.size())) / 32768;
    return level;
}

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("orbelo-render-" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

} // namespace

// The whole path of --render: reader, engine on the sample clock, synthesizer, WAV file.
TEST(Render, ASongBecomesAWavAtLeastAsLongAsTheSong) {
    auto song = loadSong("test-multichannel-chords-1.mid");
    ASSERT_TRUE(song);
    TempDir dir;
    const auto wav = (dir.path / "chords.wav").string();
    const auto result = renderSong(song, wav, {});
    ASSERT_EQ(result.error, 0) << result.message;

    int rate = 0;
    const auto audio = readWav(wav, &rate);
    EXPECT_EQ(rate, 44100);
    const auto frames = static_cast<std::int64_t>(audio.size() / 2);
    EXPECT_EQ(frames, result.frames);
    const std::int64_t songFrames = song->length * 44100 / 1'000'000;
    EXPECT_GE(frames, songFrames);
    EXPECT_LT(frames, songFrames + 10 * 44100); // the tail ends
    // Chords all the way through, silence at the very end of the tail.
    for (std::int64_t at = 0; at + 22050 <= songFrames; at += 22050) {
        EXPECT_GT(peak(audio, at, at + 22050), 1000) << "quiet at frame " << at;
    }
    EXPECT_LT(peak(audio, frames - 2048, frames), 2);
}

// Two flutes (program 73, near a sine) holding A4 on channel 1 and E5 on channel 2 for two
// seconds.
std::vector<std::uint8_t> twoFlutes() {
    orbelo::smf::TrackWriter t;
    t.event(0, {0xC0, 73});
    t.event(0, {0xC1, 73});
    t.event(0, {0x90, 69, 100});
    t.event(0, {0x91, 76, 100});
    t.event(384, {0x80, 69, 0});
    t.event(384, {0x81, 76, 0});
    return orbelo::smf::file(0, 96, {t.body(400)});
}

// The power at `hz` of the left channel's frames [from, to) (Goertzel, Hann window so that a
// neighbouring tone does not leak into it).
double powerAt(const std::vector<std::int16_t>& stereo, double hz, std::size_t from,
               std::size_t to) {
    const double k = 2 * std::cos(2 * M_PI * hz / 44100);
    const double n = static_cast<double>(to - from);
    double s1 = 0, s2 = 0;
    for (std::size_t i = from; i < to && 2 * i < stereo.size(); ++i) {
        const double w = 0.5 - 0.5 * std::cos(2 * M_PI * static_cast<double>(i - from) / n);
        const double s0 = w * stereo[2 * i] / 32768.0 + k * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - k * s1 * s2;
}

std::vector<std::int16_t> renderShaped(const std::vector<std::uint8_t>& bytes, Shaping shaping,
                                       const fs::path& wav) {
    const auto result = renderSong(songOf(bytes), wav.string(), {}, 1.0, nullptr, shaping);
    EXPECT_EQ(result.error, 0) << result.message;
    return readWav(wav.string());
}

// Heard in the render: a muted channel's tone is gone, a transposed one moves two semitones.
TEST(Render, MutesAndTransposeShapeWhatIsHeard) {
    TempDir dir;
    const auto bytes = twoFlutes();
    const std::size_t from = 22050, to = 22050 + 16384; // inside the held notes
    const double a4 = 440.0, e5 = 659.26, b4 = 493.88, fs5 = 739.99;

    const auto plain = renderShaped(bytes, {}, dir.path / "plain.wav");
    const double plainA = powerAt(plain, a4, from, to);
    const double plainE = powerAt(plain, e5, from, to);
    ASSERT_GT(plainA, 1.0);
    ASSERT_GT(plainE, 1.0);

    const auto muted = renderShaped(bytes, {0, 0b10, 0}, dir.path / "muted.wav");
    EXPECT_GT(powerAt(muted, a4, from, to), plainA / 4);
    EXPECT_LT(powerAt(muted, e5, from, to), plainE / 1000) << "channel 2's tone still heard";

    const auto soloed = renderShaped(bytes, {0, 0, 0b10}, dir.path / "solo.wav");
    EXPECT_LT(powerAt(soloed, a4, from, to), plainA / 1000);

    const auto up = renderShaped(bytes, {2, 0, 0}, dir.path / "up.wav");
    EXPECT_LT(powerAt(up, a4, from, to), plainA / 100);
    EXPECT_GT(powerAt(up, b4, from, to), plainA / 4);
    EXPECT_GT(powerAt(up, fs5, from, to), plainE / 4);
}

// A flute holding A4 through two seconds, struck again at 1 s where controller 111 marks the
// loop's start: the loop is the second second.
std::vector<std::uint8_t> loopedFlute() {
    orbelo::smf::TrackWriter t;
    t.event(0, {0xC0, 73});
    t.event(0, {0x90, 69, 100});
    t.event(190, {0x80, 69, 0});
    t.event(192, {0xB0, 111, 0});
    t.event(192, {0x90, 69, 100});
    t.event(382, {0x80, 69, 0});
    return orbelo::smf::file(0, 96, {t.body(384)});
}

// Root mean square of the left channel over frames [from, to).
double rms(const std::vector<std::int16_t>& stereo, double fromSeconds, double toSeconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * 44100);
    const auto to = std::min(static_cast<std::size_t>(toSeconds * 44100), stereo.size() / 2);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i)
        sum += double(stereo[2 * i]) * stereo[2 * i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

// The envelope of a render that keeps the loop three times: the tone steady through the
// intro and three passes (4 s), then falling over the 5 s fade to silence; without the
// loop kept the piece lasts its two seconds.
TEST(Render, AKeptLoopPlaysItsTimesThenFadesOut) {
    TempDir dir;
    const auto bytes = loopedFlute();
    Shaping loops;
    loops.loops = 3;
    EXPECT_DOUBLE_EQ(renderedSeconds(*songOf(bytes), 1.0, 3), 1 + 3 * 1 + 5);
    const auto looped = renderShaped(bytes, loops, dir.path / "looped.wav");
    const auto plain = renderShaped(bytes, {}, dir.path / "plain.wav");

    const double steady = rms(looped, 0.2, 0.9);
    ASSERT_GT(steady, 300);
    for (const double at : {1.2, 2.2, 3.2}) // each pass as loud as the first second
        EXPECT_NEAR(rms(looped, at, at + 0.7), steady, steady / 4) << at;
    double before = steady * 1.1;
    for (const double at : {4.5, 5.5, 6.5, 7.5}) { // falling through the fade
        const double level = rms(looped, at, at + 0.4);
        EXPECT_LT(level, before) << at;
        before = level;
    }
    EXPECT_LT(rms(looped, 7.5, 7.9), steady / 4);
    EXPECT_LT(rms(looped, 9.5, 10.0), 8); // ended: the tail has died away
    EXPECT_GT(looped.size() / 2, std::size_t(9 * 44100));
    EXPECT_LT(plain.size() / 2, std::size_t(5 * 44100));
}

TEST(Render, TwiceTheSpeedIsHalfAsLong) {
    auto song = loadSong("test-c-major-scale.mid");
    ASSERT_TRUE(song);
    TempDir dir;
    const auto normal = renderSong(song, (dir.path / "a.wav").string(), {}, 1.0);
    const auto fast = renderSong(song, (dir.path / "b.wav").string(), {}, 2.0);
    ASSERT_EQ(normal.error, 0);
    ASSERT_EQ(fast.error, 0);
    const std::int64_t half = song->length * 44100 / 2'000'000;
    EXPECT_LT(fast.frames, normal.frames - half + 44100);
    EXPECT_GE(fast.frames, half);
}

// One note held for 7 h 16 min 13 s at 120 bpm (a delta time of 5,025,216 ticks at 96 a
// quarter): 37 bytes that would fill a WAV file's 4 GiB before their end.
std::vector<std::uint8_t> hoursLongSong() {
    return {'M',  'T',  'h',  'd',  0,    0,    0,    6, 0,    0,    0,    1,    0,
            0x60, 'M',  'T',  'r',  'k',  0,    0,    0, 0x0F, 0,    0x90, 0x3C, 0x40,
            0x82, 0xB2, 0xDB, 0x40, 0x80, 0x3C, 0x40, 0, 0xFF, 0x2F, 0};
}

// Refused before anything is opened: no synthesizer, no file, no temporary file; at half the
// speed too. At twice the speed it would fit.
TEST(Render, APieceLongerThanAWavFileHoldsIsRefusedUpFront) {
    auto song = songOf(hoursLongSong());
    ASSERT_TRUE(song);
    ASSERT_GT(renderedSeconds(*song, 1.0), kMaxRenderSeconds);
    ASSERT_LT(renderedSeconds(*song, 2.0), kMaxRenderSeconds);
    TempDir dir;
    const auto wav = (dir.path / "long.wav").string();
    for (double speed : {1.0, 0.5}) {
        const auto result = renderSong(song, wav, {}, speed);
        EXPECT_EQ(result.error, orbelo::seq::kErrUnsupportedFunction);
        EXPECT_NE(result.message.find("longer than a WAV file holds (6:45:"), std::string::npos)
            << result.message;
        EXPECT_EQ(result.frames, 0);
    }
    EXPECT_TRUE(fs::is_empty(dir.path));
    EXPECT_EQ(durationText(renderedSeconds(*song, 1.0)), "7:16:13");
}

// A stop (set by a signal handler) ends the render without a file or a temporary file; an
// older file stays.
TEST(Render, AStopLeavesNothingBehind) {
    auto song = loadSong("test-multichannel-chords-1.mid");
    ASSERT_TRUE(song);
    TempDir dir;
    const auto wav = (dir.path / "chords.wav").string();
    std::ofstream(wav) << "old";
    const std::atomic<bool> stop{true};
    const auto result = renderSong(song, wav, {}, 1.0, &stop);
    EXPECT_TRUE(result.stopped);
    EXPECT_NE(result.error, 0);
    std::ifstream in(wav);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), {}), 1);
}

Level renderLevel(const std::shared_ptr<const orbelo::seq::Song>& song, std::optional<double> gain,
                  const fs::path& wav) {
    SynthOptions o;
    o.gain = gain;
    const auto result = renderSong(song, wav.string(), o);
    EXPECT_EQ(result.error, 0) << result.message;
    return levelOf(readWav(wav.string()));
}

// All 16 channels fortissimo: the synthesizer alone goes far over full scale. Nothing may
// clip, at full scale or flat at the ceiling, and the limiter must not buy that with a quieter
// result than the quieter gain FluidSynth itself starts with (0.2) gives.
TEST(Render, AllChannelsFortissimoNeverClip) {
    auto song = songOf(orbelo::out::test::fortissimoSong());
    ASSERT_TRUE(song);
    TempDir dir;
    const Level level = renderLevel(song, std::nullopt, dir.path / "loud.wav");
    EXPECT_EQ(level.clipped, 0);
    EXPECT_EQ(level.flatTops, 0);
    EXPECT_LE(level.peak, 29205); // -1 dBFS
    const Level reference = renderLevel(song, 0.2, dir.path / "reference.wav");
    EXPECT_EQ(reference.clipped, 0);
    EXPECT_GE(level.rms, reference.rms);
    EXPECT_GT(level.rms, 0.1); // above -20 dBFS: loud, as asked for
}

// Under the ceiling the gain acts as a plain factor: a quiet piece is as much louder as asked.
TEST(Render, TheGainScalesAQuietPiece) {
    auto song = loadSong("test-c-major-scale.mid");
    ASSERT_TRUE(song);
    TempDir dir;
    const Level soft = renderLevel(song, 0.2, dir.path / "soft.wav");
    const Level loud = renderLevel(song, 0.5, dir.path / "loud.wav");
    ASSERT_GT(soft.peak, 1000);
    EXPECT_LT(loud.peak, 29205);
    EXPECT_NEAR(static_cast<double>(loud.peak) / soft.peak, 2.5, 0.05);
    EXPECT_NEAR(loud.rms / soft.rms, 2.5, 0.05);
}

struct RenderFailure {
    const char* name;
    const char* soundFont;
    const char* target; // relative to the temp folder
    int error;
};
void PrintTo(const RenderFailure& f, std::ostream* os) {
    *os << f.name;
}
class RenderFails : public testing::TestWithParam<RenderFailure> {};

// A failed render says why and leaves an older file as it was.
TEST_P(RenderFails, KeepsTheOldFile) {
    auto song = loadSong("test-c-major-scale.mid");
    ASSERT_TRUE(song);
    TempDir dir;
    const fs::path target = dir.path / GetParam().target;
    if (fs::exists(target.parent_path())) {
        std::ofstream(target) << "old";
    }
    SynthOptions o;
    o.soundFont = GetParam().soundFont;
    const auto result = renderSong(song, target.string(), o);
    EXPECT_EQ(result.error, GetParam().error);
    EXPECT_FALSE(result.message.empty());
    if (fs::exists(target.parent_path())) {
        std::ifstream in(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderFails,
    testing::Values(RenderFailure{"MissingSoundFont", "/nonexistent/font.sf2", "out.wav",
                                  orbelo::seq::kErrCannotLoadDriver},
                    RenderFailure{"MissingFolder", "", "missing-folder/out.wav",
                                  orbelo::seq::kErrCannotOpenDevice}),
    [](const auto& info) { return std::string(info.param.name); });
