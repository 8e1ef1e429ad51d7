#include "orbelo/outputs/Render.h"
#include "TestAudio.h"
#include "orbelo/sequencer/Errors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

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

struct RenderFailure {
    const char* soundFont;
    const char* target; // relative to the temp folder
    int error;
};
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
INSTANTIATE_TEST_SUITE_P(Cases, RenderFails,
                         testing::Values(RenderFailure{"/nonexistent/font.sf2", "out.wav",
                                                       orbelo::seq::kErrCannotLoadDriver},
                                         RenderFailure{"", "missing-folder/out.wav",
                                                       orbelo::seq::kErrCannotOpenDevice}));
