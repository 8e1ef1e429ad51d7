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
    EXPECT_FALSE(list.entries[2].address);
    EXPECT_TRUE(list.entries[3].address);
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

// What other players' lists hold that no path here holds as written: a NUL byte (the entry is
// left out whole, never cut at the NUL into another file's name), the folder separators and
// file addresses of Windows, and more entries than a play list takes.
TEST_F(M3uFile, EntriesAreTakenAsTheListMeantThemOrLeftOutWhole) {
    fs::create_directories(dir_ / "sub");
    write("sub\\here.mid", "literal name"); // a file whose name holds a backslash
    const std::string d = dir_.string();
    struct Case {
        const char* name;
        std::string line;
        std::string path;    // the entry taken; empty: none
        std::string leftOut; // the line as the left-out entry shows it; empty: none
    } cases[] = {
        {"PercentNulInAnAddress", "file://" + d + "/e.mid%00.txt", "",
         "file://" + d + "/e.mid%00.txt"},
        {"NulWrittenAsSuch", std::string("e.mid\0.txt", 10), "", "e.mid\xe2\x90\x80.txt"},
        {"BackslashesOfWindows", "sub\\a.mid", d + "/sub/a.mid", ""},
        {"UpFromTheListsFolder", "..\\music\\far.mid", d + "/../music/far.mid", ""},
        {"ABackslashInAFileName", "sub\\here.mid", d + "/sub\\here.mid", ""},
        {"FileAddressOfLocalhost", "file://localhost/abs/x%20y.mid", "/abs/x y.mid", ""},
        {"InAnyCase", "FILE://LocalHost/abs/z.mid", "/abs/z.mid", ""},
        {"FileAddressOfAnotherComputer", "file://server/share/a.mid", "file://server/share/a.mid",
         ""},
    };
    for (const Case& c : cases) {
        M3uList list;
        ASSERT_EQ(readM3uFile(write("l.m3u", "#EXTM3U\n#EXTINF:1,t\n" + c.line + "\nlast.mid\n"),
                              {}, list),
                  0)
            << c.name;
        ASSERT_EQ(list.entries.size(), c.path.empty() ? 1u : 2u) << c.name;
        if (!c.path.empty()) {
            EXPECT_EQ(list.entries[0].path, c.path) << c.name;
            EXPECT_EQ(list.entries[0].title, "t") << c.name;
            EXPECT_EQ(list.entries[0].line, 3u) << c.name;
        }
        // The title of a left-out entry goes with it.
        EXPECT_EQ(list.entries.back().path, d + "/last.mid") << c.name;
        EXPECT_EQ(list.entries.back().title, "") << c.name;
        ASSERT_EQ(list.leftOut.size(), c.leftOut.empty() ? 0u : 1u) << c.name;
        if (!c.leftOut.empty()) {
            EXPECT_EQ(list.leftOut[0].text, c.leftOut) << c.name;
            EXPECT_EQ(list.leftOut[0].line, 3u) << c.name;
        }
    }
    // Without a look at the files, a backslash stays what it is.
    EXPECT_EQ(parseM3u("sub\\a.mid\n", "/f", {}).entries.at(0).path, "/f/sub\\a.mid");
}

TEST_F(M3uFile, AListOfMoreEntriesThanTheLimitGivesItsFirstOnes) {
    M3uList list;
    ASSERT_EQ(readM3uFile(write("big.m3u", "a.mid\nfile:///x%00\nb.mid\n\nc.mid\nd.mid\n"),
                          {kMaxM3uLine, 2}, list),
              0);
    EXPECT_EQ(list.stop, M3uList::Stop::TooManyEntries);
    EXPECT_EQ(list.line, 5u); // c.mid, the first entry past the limit
    ASSERT_EQ(list.entries.size(), 2u);
    EXPECT_EQ(list.entries[1].path, (dir_ / "b.mid").string());
    EXPECT_EQ(list.leftOut.size(), 1u); // not counted as an entry
}

} // namespace
