#include "orbelo/outputs/WavWriter.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Keeping the old file on any failure is the atomic save's own work (base/tests): a render
// goes through it, so a failed write leaves the old render alone and no temporary file.
TEST(WavWriter, GoesThroughTheAtomicSave) {
    TempDir dir;
    const fs::path out = dir.path / "song.wav";
    { std::ofstream(out) << "old render"; }
    int err = 0;
    // The header is the first write; the samples, the second, find the disk full.
    auto w = WavWriter::create(out, 44100, 2, err,
                               orbelo::base::failNth(orbelo::base::SaveStep::Write, 2, ENOSPC));
    ASSERT_TRUE(w) << err;
    EXPECT_FALSE(w->write(std::vector<std::int16_t>(44100, 7)));
    EXPECT_FALSE(w->commit());
    EXPECT_EQ(w->error(), ENOSPC);
    w.reset();
    const auto b = slurp(out);
    EXPECT_EQ(std::string(b.begin(), b.end()), "old render");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator{}), 1);
}

TEST(WavWriter, AMissingFolderFailsAtCreate) {
    int err = 0;
    EXPECT_FALSE(WavWriter::create("/nonexistent-orbelo/dir/x.wav", 44100, 2, err));
    EXPECT_EQ(err, ENOENT);
}
