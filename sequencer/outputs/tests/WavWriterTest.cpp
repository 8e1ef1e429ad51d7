#include "orbelo/outputs/WavWriter.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>
#include <vector>

using namespace orbelo::out;
namespace fs = std::filesystem;

namespace {

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "orbelo-wav-XXXXXX").string();
        path = ::mkdtemp(t.data());
    }
    ~TempDir() { fs::remove_all(path); }
};

std::vector<char> slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::uint32_t le32(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint8_t>(b[at]) | static_cast<std::uint8_t>(b[at + 1]) << 8 |
           static_cast<std::uint8_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(b[at + 3])) << 24;
}

} // namespace

TEST(WavWriter, WritesHeaderAndSamples) {
    TempDir dir;
    const fs::path out = dir.path / "song.wav";
    int err = -1;
    auto w = WavWriter::create(out, 44100, 2, err);
    ASSERT_TRUE(w) << err;
    const std::vector<std::int16_t> samples{1, -1, 300, -300, 32767, -32768};
    ASSERT_TRUE(w->write(samples));
    EXPECT_FALSE(fs::exists(out)); // nothing at the target before the commit
    ASSERT_TRUE(w->commit());
    w.reset();

    const auto b = slurp(out);
    ASSERT_EQ(b.size(), 44u + 12u);
    EXPECT_EQ(std::string(b.data(), 4), "RIFF");
    EXPECT_EQ(le32(b, 4), 36u + 12u);
    EXPECT_EQ(std::string(b.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(b, 24), 44100u);
    EXPECT_EQ(le32(b, 28), 44100u * 4);
    EXPECT_EQ(std::string(b.data() + 36, 4), "data");
    EXPECT_EQ(le32(b, 40), 12u);
    EXPECT_EQ(static_cast<std::uint8_t>(b[44 + 8]), 0xFF); // 32767 little-endian
    EXPECT_EQ(static_cast<std::uint8_t>(b[44 + 9]), 0x7F);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

// A render replacing an earlier one keeps what the user gave that file: its mode and the
// symbolic link that leads to it.
TEST(WavWriter, ReplacingKeepsModeAndSymbolicLink) {
    TempDir dir;
    const fs::path real = dir.path / "renders" / "song.wav";
    fs::create_directory(real.parent_path());
    { std::ofstream(real) << "old render"; }
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path link = dir.path / "song.wav";
    fs::create_symlink(real, link);

    int err = -1;
    auto w = WavWriter::create(link, 22050, 1, err);
    ASSERT_TRUE(w) << err;
    ASSERT_TRUE(w->write(std::vector<std::int16_t>{1, 2, 3}));
    ASSERT_TRUE(w->commit()) << w->error();
    w.reset();

    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(slurp(real).size(), 44u + 6u);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(std::distance(fs::directory_iterator(real.parent_path()), fs::directory_iterator{}),
              1);
}

TEST(WavWriter, AFullDiskKeepsTheOldFile) {
    TempDir dir;
    const fs::path out = dir.path / "song.wav";
    { std::ofstream(out) << "old render"; }

    // A file size limit stands in for a full disk: writes past it fail with EFBIG.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    int err = 0;
    auto w = WavWriter::create(out, 44100, 2, err);
    bool wrote = w != nullptr;
    const std::vector<std::int16_t> block(44100, 7);
    for (int i = 0; i < 4 && wrote; ++i) {
        wrote = w->write(block);
    }
    const bool committed = w && w->commit();
    const int why = w ? w->error() : err;
    w.reset();
    ::setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(wrote);
    EXPECT_FALSE(committed);
    EXPECT_EQ(why, EFBIG);
    const auto b = slurp(out);
    EXPECT_EQ(std::string(b.begin(), b.end()), "old render");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(WavWriter, AMissingFolderFailsAtCreate) {
    int err = 0;
    EXPECT_FALSE(WavWriter::create("/nonexistent-orbelo/dir/x.wav", 44100, 2, err));
    EXPECT_EQ(err, ENOENT);
}
