/*
 * Tests the editing calls of PlayTable: adding entries, setting titles, paths and values, cut and
 * insert, deletion, and splitting a path into folder and base name. Most tests build a small table
 * with tableOf, then compare the stored entries, the current values read through the File
 * accessors, and the return codes. Reads such as GetInfo, GetPath and GetFile copy an entry into
 * the current values. SetInfo and SetTitle first load the entry's old values there and then store
 * the new ones, so a test must read the entry again to see what was stored.
 */
#include "orbelo/playtable/PlayTable.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace orbelo::playtable;

namespace {
// Entry i gets the path C:\MIDI\SONGi.MID, flag i, priority i and group 10 + i. Tests can
// therefore tell entries apart by flag or group; entry 1, for example, has group 11.
PlayTable tableOf(int n) {
    PlayTable t;
    for (int i = 0; i < n; ++i)
        t.AddFile("C:\\MIDI\\SONG" + std::to_string(i) + ".MID", i, static_cast<std::int16_t>(i),
                  static_cast<std::int16_t>(10 + i));
    return t;
}

// Gathers each entry's path text in table order, so a whole table can be compared with one vector.
std::vector<std::string> files(const PlayTable& t) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < t.entries().size(); ++i)
        out.emplace_back(t.entries().at(i).fileText());
    return out;
}
} // namespace

// The path field keeps only 255 bytes followed by a zero byte, so the 300-byte path is stored as
// its first 255. AddFile sets base, flag, priority and group as current but leaves FilePath empty
// until GetPath fills it.
TEST(Editing, AddFileMakesTheEntryCurrentAndCutsLongPaths) {
    PlayTable t;
    EXPECT_EQ(t.AddFile(std::string(300, 'p'), 7, 2, 3), 0);
    EXPECT_EQ(t.FileBase(), std::string(255, 'p'));
    EXPECT_EQ(t.FileFlag(), 7);
    EXPECT_EQ(t.FilePriority(), 2);
    EXPECT_EQ(t.FileGroup(), 3);
    EXPECT_EQ(t.FilePath(), "");
    ASSERT_EQ(t.GetPath(0), 0);
    EXPECT_EQ(t.FilePath(), std::string(255, 'p'));
    EXPECT_EQ(t.entries().at(0).file[255], 0);
}

// A title keeps 128 bytes, and every byte from 128 up to kTitleField stays zero.
TEST(Editing, TitleIsCutAt128BytesAndPropertiesKeepTheOldOne) {
    PlayTable t = tableOf(1);
    ASSERT_EQ(t.SetTitle(0, "old"), 0);
    ASSERT_EQ(t.SetTitle(0, std::string(200, 't')), 0);
    EXPECT_EQ(t.FileTitle(), "old");
    ASSERT_EQ(t.GetInfo(0), 0);
    EXPECT_EQ(t.FileTitle(), std::string(128, 't'));
    for (std::size_t i = 128; i < kTitleField; ++i)
        EXPECT_EQ(t.entries().at(0).title[i], 0);
}

// When text is cut to fit a field, the cut falls before a whole UTF-8 character: 86 characters of
// three bytes each are 258 bytes, and the path keeps 85 of them (255 bytes).
TEST(Editing, UserTextIsNeverCutInsideACharacter) {
    PlayTable t;
    // 85 three-byte characters are 255 bytes; one more would pass the limit.
    std::string kana;
    for (int i = 0; i < 86; ++i)
        kana += "\xe3\x81\x82"; // あ
    ASSERT_EQ(t.AddFile(kana, 0, 0, 0), 0);
    EXPECT_EQ(t.FileBase().size(), 255u);
    ASSERT_EQ(t.SetTitle(0, kana), 0);
    ASSERT_EQ(t.GetInfo(0), 0);
    EXPECT_EQ(t.FileTitle().size(), 126u); // 42 characters; 43 would need 129 bytes
}

// GetInfo(1) first makes the current values known. Then -1, the size 3 and the int16 maximum are
// each refused with kBadIndex by every call, and the properties, size and cut buffer stay as they
// were.
TEST(Editing, BadIndexesChangeNothing) {
    PlayTable t = tableOf(3);
    ASSERT_EQ(t.GetInfo(1), 0);
    const Properties before = t.properties();
    for (std::int16_t idx : {std::int16_t(-1), std::int16_t(3), std::int16_t(32767)}) {
        EXPECT_EQ(t.Delete(idx), kBadIndex);
        EXPECT_EQ(t.Cut(idx), kBadIndex);
        EXPECT_EQ(t.GetPath(idx), kBadIndex);
        EXPECT_EQ(t.GetFile(idx), kBadIndex);
        EXPECT_EQ(t.GetInfo(idx), kBadIndex);
        EXPECT_EQ(t.SetInfo(idx, 1, 1, 1), kBadIndex);
        EXPECT_EQ(t.SetTitle(idx, "x"), kBadIndex);
        EXPECT_EQ(t.SetPath(idx, "x"), kBadIndex);
    }
    EXPECT_EQ(t.properties(), before);
    EXPECT_EQ(t.GetSize(), 3);
    EXPECT_TRUE(t.cutBuffer().empty());
}

// A moved file: only the entry's path changes; a path the field cannot hold whole is refused
// rather than cut into the name of another file.
TEST(Editing, SetPathNamesTheMovedFileAndKeepsTheRest) {
    PlayTable t = tableOf(3);
    ASSERT_EQ(t.SetTitle(1, "title"), 0);
    // A play order and a position are set up so the test can show that SetPath leaves both
    // untouched.
    ASSERT_EQ(t.SetPlayMode(PM_ALL, 0, 0), 0);
    ASSERT_EQ(t.GetPlayIndex(1), 0);
    const Properties current = t.properties();
    const auto order = t.playOrder();

    ASSERT_EQ(t.SetPath(1, "/music/moved/SONG1.MID"), 0);
    EXPECT_EQ(files(t), (std::vector<std::string>{"C:\\MIDI\\SONG0.MID", "/music/moved/SONG1.MID",
                                                  "C:\\MIDI\\SONG2.MID"}));
    EXPECT_EQ(t.entries().at(1).titleText(), "title");
    EXPECT_EQ(t.entries().at(1).grp, 11);
    EXPECT_EQ(t.properties(), current);
    EXPECT_EQ(t.playOrder(), order);

    // Each of these is refused with kCannotOpen and the path stays as before: an empty path, 256
    // bytes (one more than the field holds), and a path with a NUL in it.
    for (const std::string& bad : {std::string(), std::string(256, 'p'), std::string("a\0b", 3)})
        EXPECT_EQ(t.SetPath(1, bad), kCannotOpen);
    EXPECT_EQ(t.entries().at(1).fileText(), "/music/moved/SONG1.MID");
}

// The cut buffer is a stack. With flags 0 to 4, Cut(3) leaves [0,1,2,4], and Cut(1) leaves
// [0,2,4]. Insert(0) then puts flag 1 first, giving [1,0,2,4], and Insert(1) places flag 3, giving
// [1,3,0,2,4].
TEST(Editing, CutAndInsertComeBackLastCutFirst) {
    PlayTable t = tableOf(5);
    EXPECT_EQ(t.Insert(0), kCutEmpty);
    ASSERT_EQ(t.Cut(3), 0);
    EXPECT_EQ(t.FileFlag(), 3);
    ASSERT_EQ(t.Cut(1), 0);
    ASSERT_EQ(t.Insert(0), 0);
    ASSERT_EQ(t.Insert(1), 0);
    const auto& e = t.entries();
    std::vector<int> order;
    for (std::size_t i = 0; i < e.size(); ++i)
        order.push_back(e.at(i).flag);
    EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2, 4}));
    EXPECT_EQ(t.FileFlag(), 3); // the inserted entry is current
    EXPECT_EQ(t.Insert(0), kCutEmpty);
}

// Cutting index 0 twice leaves [SONG2] with SONG1 on top of the buffer. Insert(99) appends SONG1,
// and Insert(-5) puts SONG0 at the front.
TEST(Editing, InsertOutsideTheTableKeepsTheEntryAtTheNearerEnd) {
    PlayTable t = tableOf(3);
    ASSERT_EQ(t.Cut(0), 0);
    ASSERT_EQ(t.Cut(0), 0);
    ASSERT_EQ(t.Insert(99), 0);
    ASSERT_EQ(t.Insert(-5), 0);
    EXPECT_EQ(files(t), (std::vector<std::string>{"C:\\MIDI\\SONG0.MID", "C:\\MIDI\\SONG2.MID",
                                                  "C:\\MIDI\\SONG1.MID"}));
}

// CutFlush empties the buffer whatever its argument. Delete removes the entry at an index of the
// table as it stands after the cut. DeleteAll keeps the current values, and it returns 0 even on
// an empty table.
TEST(Editing, CutFlushDeleteAndDeleteAll) {
    PlayTable t = tableOf(4);
    ASSERT_EQ(t.Cut(0), 0);
    ASSERT_EQ(t.CutFlush(12345), 0);
    EXPECT_TRUE(t.cutBuffer().empty());
    EXPECT_EQ(t.Insert(0), kCutEmpty);
    ASSERT_EQ(t.Delete(1), 0); // deletes SONG2; its values are current
    EXPECT_EQ(t.FileFlag(), 2);
    EXPECT_EQ(t.GetSize(), 2);
    ASSERT_EQ(t.DeleteAll(), 0);
    EXPECT_EQ(t.GetSize(), 0);
    EXPECT_EQ(t.FileBase(), "C:\\MIDI\\SONG2.MID");
    EXPECT_EQ(PlayTable().DeleteAll(), 0);
}

// Before the call, entry 2 holds flag 2, priority 2 and group 12. Those become current, and the
// new 7, 3 and 4 show only after GetInfo.
TEST(Editing, SetInfoStoresAfterMakingCurrent) {
    PlayTable t = tableOf(3);
    ASSERT_EQ(t.SetInfo(2, 7, 3, 4), 0);
    EXPECT_EQ(t.FileFlag(), 2);
    EXPECT_EQ(t.FilePriority(), 2);
    EXPECT_EQ(t.FileGroup(), 12);
    ASSERT_EQ(t.GetInfo(2), 0);
    EXPECT_EQ(t.FileFlag(), 7);
    EXPECT_EQ(t.FilePriority(), 3);
    EXPECT_EQ(t.FileGroup(), 4);
}

// Once kMaxEntries entries are in the table, the next AddFile returns kNoMemory and the size stays
// at 32767.
TEST(Editing, TableIsFullAt32767Entries) {
    PlayTable t;
    for (std::size_t i = 0; i < kMaxEntries; ++i)
        ASSERT_EQ(t.AddFile("a.mid", 0, 0, 0), 0);
    EXPECT_EQ(t.AddFile("b.mid", 0, 0, 0), kNoMemory);
    EXPECT_EQ(t.GetSize(), 32767);
}

// name names the test instance; path goes to AddFile; dir and base are the expected FilePath and
// FileBase after GetFile.
struct SplitCase {
    const char* name;
    std::string path, dir, base;
};

// Lets gtest show a failing case by its name alone.
void PrintTo(const SplitCase& c, std::ostream* os) {
    *os << c.name;
}

class PathSplit : public ::testing::TestWithParam<SplitCase> {};

// GetFile splits the stored path after its last separator, keeping that separator or a drive colon
// in the folder part. The static Path2Base must give the same base name.
TEST_P(PathSplit, GetFileAndPath2Base) {
    const auto& c = GetParam();
    PlayTable t;
    ASSERT_EQ(t.AddFile(c.path, 0, 0, 0), 0);
    ASSERT_EQ(t.GetFile(0), 0);
    EXPECT_EQ(t.FilePath(), c.dir);
    EXPECT_EQ(t.FileBase(), c.base);
    EXPECT_EQ(PlayTable::Path2Base(c.path), c.base);
}

// Both slash kinds act as separators, a drive letter alone counts as a folder, and a CP932 trail
// byte equal to 0x5C does not split.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathSplit,
    ::testing::Values(SplitCase{"DriveAndFolder", "C:\\MIDI\\SONG.MID", "C:\\MIDI\\", "SONG.MID"},
                      SplitCase{"DotsInTheName", "A:\\X\\Y.Z.MID", "A:\\X\\", "Y.Z.MID"},
                      SplitCase{"NameOnly", "SONG.MID", "", "SONG.MID"},
                      SplitCase{"Empty", "", "", ""},
                      SplitCase{"DriveWithoutFolder", "C:SONG.MID", "C:", "SONG.MID"},
                      SplitCase{"SlashesAndABlank", "/home/u/midi/a b.mid", "/home/u/midi/",
                                "a b.mid"},
                      SplitCase{"FolderOnly", "dir/", "dir/", ""},
                      // CP932 "表" is 95 5C: its second byte is no separator.
                      SplitCase{"Cp932SecondByte", "C:\\\x95\x5c.MID", "C:\\", "\x95\x5c.MID"}),
    [](const auto& info) { return std::string(info.param.name); });

// Path2Base is not held to the 255-byte field, so the base name of a 406-byte path is still found.
TEST(Editing, Path2BaseTakesLongPaths) {
    const std::string longPath = std::string(400, 'd') + "/x.mid";
    EXPECT_EQ(PlayTable::Path2Base(longPath), "x.mid");
}
