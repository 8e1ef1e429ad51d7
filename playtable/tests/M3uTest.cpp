#include "orbelo/playtable/M3u.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

using namespace orbelo::playtable;
namespace fs = std::filesystem;

namespace {

class M3uFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("m3u-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }
    fs::path dir_;
};

// 曲名 in UTF-8 and in CP932.
const std::string kTitleUtf8 = "\xe6\x9b\xb2\xe5\x90\x8d";
const std::string kTitleCp932 = "\x8b\xc8\x96\xbc";

TEST_F(M3uFile, TextIsDecodedByTheListsKind) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string title, path;
    } cases[] = {
        {"utf8.m3u", "#EXTINF:10," + kTitleUtf8 + "\n" + kTitleUtf8 + ".mid\n", kTitleUtf8,
         kTitleUtf8 + ".mid"},
        {"cp932.m3u", "#EXTINF:10," + kTitleCp932 + "\r\n" + kTitleCp932 + ".mid\r\n", kTitleUtf8,
         kTitleUtf8 + ".mid"},
        // An .m3u8 is UTF-8 whatever it holds: a stray byte is marked, not read as CP932.
        {"bad.M3U8", "#EXTINF:10,a\x8b" + std::string("\n") + "x.mid\n", "a\xef\xbf\xbd", "x.mid"},
    };
    for (const Case& c : cases) {
        M3uList list;
        ASSERT_EQ(readM3uFile(write(c.name, c.bytes), {}, list), 0) << c.name;
        ASSERT_EQ(list.entries.size(), 1u) << c.name;
        EXPECT_EQ(list.entries[0].title, c.title) << c.name;
        EXPECT_EQ(list.entries[0].path, (dir_ / c.path).string()) << c.name;
    }
}

TEST_F(M3uFile, AbsolutePathsAndAddressesStayAndRelativeOnesAreTakenFromTheListsFolder) {
    M3uList list;
    ASSERT_EQ(
        readM3uFile(
            write(
                "l.m3u",
                "#EXTM3U\nsub/a.mid\n/abs/b.mid\nfile:///abs/c%20d.mid\nhttp://radio.example/s\n"),
            {}, list),
        0);
    ASSERT_EQ(list.entries.size(), 4u);
    EXPECT_EQ(list.entries[0].path, (dir_ / "sub/a.mid").string());
    EXPECT_EQ(list.entries[1].path, "/abs/b.mid");
    EXPECT_EQ(list.entries[2].path, "/abs/c d.mid");
    EXPECT_EQ(list.entries[3].path, "http://radio.example/s");
    EXPECT_EQ(list.entries[0].title, "");
}

TEST_F(M3uFile, WhatIsNoReadableListIsRefused) {
    M3uList list;
    EXPECT_EQ(readM3uFile((dir_ / "missing.m3u").string(), {}, list), ENOENT);
    EXPECT_EQ(readM3uFile(dir_.string(), {}, list), EISDIR);
    EXPECT_TRUE(list.entries.empty());
    // A line past the limit stops the read there.
    ASSERT_EQ(readM3uFile(write("long.m3u", "a.mid\n" + std::string(100, 'x') + "\n"), {50}, list),
              0);
    EXPECT_EQ(list.stop, M3uList::Stop::LongLine);
    EXPECT_EQ(list.line, 2u);
}

} // namespace
