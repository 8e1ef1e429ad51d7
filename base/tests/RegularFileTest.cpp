/*
 * Checks that the regular-file helpers return at once with the expected error for a FIFO, a
 * directory, a device, a missing path and an empty path, and leave their outputs empty. It also
 * checks reading through a symlink, the size cap at its exact boundary, and that an opened
 * descriptor reads normally. Each test gets a fresh folder under /tmp holding a 13-byte file and a
 * FIFO, and the folder is removed afterward.
 */
#include "orbelo/base/RegularFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbelo::base;
namespace fs = std::filesystem;

namespace {

class RegularFileTest : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/orbelo-regular.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        file_ = (dir_ / "list.obx").string();
        std::ofstream(file_, std::ios::binary) << "ORBELO Binary";
        fifo_ = (dir_ / "fifo").string();
        // The FIFO never gets a writer, so a blocking open of it would hang the test instead of
        // failing it.
        ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path dir_;
    std::string file_;
    std::string fifo_;
};

} // namespace

// Each of these returns at once (a FIFO without a writer would block a plain open forever).
TEST_F(RegularFileTest, RefusesWhatIsNoRegularFileWithoutWaiting) {
    struct Case {
        std::string path;
        int error;
    };
    const Case cases[] = {{fifo_, kNotRegularFile},
                          {dir_.string(), EISDIR},
                          {"/dev/null", kNotRegularFile},
                          {(dir_ / "missing").string(), ENOENT},
                          {"", ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // errno is cleared so that a value left over from earlier cannot satisfy the check below.
        errno = 0;
        EXPECT_EQ(openRegularFile(c.path), -1);
        EXPECT_EQ(errno, c.error);
        EXPECT_FALSE(isReadableRegularFile(c.path));
        // The outputs start non-empty, so the checks prove that a failed read clears them.
        std::string out = "left over";
        EXPECT_EQ(readRegularFile(c.path, 1 << 20, out), c.error);
        EXPECT_TRUE(out.empty());
        std::vector<std::uint8_t> bytes{1, 2};
        EXPECT_EQ(readRegularFile(c.path, 1 << 20, bytes), c.error);
        EXPECT_TRUE(bytes.empty());
    }
}

TEST_F(RegularFileTest, ReadsAFileAndItsLinkButNothingOverTheLimit) {
    const std::string link = (dir_ / "link.obx").string();
    fs::create_symlink(file_, link);
    for (const std::string& path : {file_, link}) {
        std::string out;
        EXPECT_EQ(readRegularFile(path, 13, out), 0);
        EXPECT_EQ(out, "ORBELO Binary");
        EXPECT_TRUE(isReadableRegularFile(path));
    }
    std::string out;
    // The file holds 13 bytes, so a cap of 12 is one byte short.
    EXPECT_EQ(readRegularFile(file_, 12, out), EFBIG);
    EXPECT_TRUE(out.empty());
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(readRegularFile(link, 13, bytes), 0);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ORBELO Binary");
    EXPECT_EQ(readRegularFile(file_, 12, bytes), EFBIG);
    EXPECT_TRUE(bytes.empty());

    // The descriptor reads as usual once it is open.
    const int fd = openRegularFile(file_);
    ASSERT_GE(fd, 0);
    char head[6] = {};
    // Six bytes read show that the returned descriptor works like any other.
    EXPECT_EQ(::read(fd, head, sizeof head), 6);
    ::close(fd);
}
