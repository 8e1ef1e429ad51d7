#include "orbelo/playtable/ContentHash.h"
#include "orbelo/playtable/PlayTable.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace orbelo::playtable;
namespace fs = std::filesystem;

namespace {
using Bytes = std::vector<unsigned char>;

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "obx-test-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& path() const { return path_; }
    std::size_t count() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(path_), {}));
    }

private:
    fs::path path_;
};

Bytes readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const Bytes& b) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void le16(Bytes& b, int v) {
    b.push_back(static_cast<unsigned char>(v & 0xff));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xff));
}

// An entry record written out by hand.
void record(Bytes& b, std::int32_t flag, int pri, int grp, const std::string& file,
            const std::string& title) {
    le16(b, flag & 0xffff);
    le16(b, (flag >> 16) & 0xffff);
    le16(b, pri);
    le16(b, grp);
    Bytes f(256, 0), t(144, 0);
    std::memcpy(f.data(), file.data(), file.size());
    std::memcpy(t.data(), title.data(), title.size());
    b.insert(b.end(), f.begin(), f.end());
    b.insert(b.end(), t.begin(), t.end());
}

// A file of three entries, 3 candidates and 3 positions in the play order (1282 bytes):
// index section 40..48, table section 48..56, N3 at 56, records from 58.
Bytes threeEntryFile() {
    Bytes b{'O', 'R', 'B', 'E', 'L', 'O', ' ', 'B', 'i', 'n', 'a', 'r', 'y', 0, 0, 0};
    le16(b, PM_ALL | PM_RANDOM); // mode
    le16(b, 1);                  // position
    le16(b, 4);                  // pri
    le16(b, 6);                  // grp
    for (int i = 0; i < 16; ++i)
        b.push_back(static_cast<unsigned char>(0xa0 + i)); // reserved, kept as read
    le16(b, 3);
    for (int p : {0, 1, 2})
        le16(b, p);
    le16(b, 3);
    for (int p : {2, 0, 1})
        le16(b, p);
    le16(b, 3);
    record(b, 100, 1, 2, "C:\\MIDI\\A.MID", "\x83\x65\x83\x58\x83\x67"); // CP932 title
    record(b, -1, -3, 4, "/home/u/b c.mid", "");
    record(b, 0x12345678, 0, 0, "\xe6\x9b\xb2.mid", "\xe6\x9b\xb2");
    b[58 + 408 * 2 + 264 + 140] = 0x7f; // bytes past the title text survive a round trip
    return b;
}

PlayTable withOldValues() {
    PlayTable t;
    t.AddFile("old.mid", 9, 9, 9);
    t.SetPlayMode(PM_ALL | PM_REPEAT, 9, 9);
    return t;
}
} // namespace

TEST(DataFile, TwoEntryFileHasTheExactBytes) {
    TempDir dir;
    PlayTable t;
    t.AddFile("C:\\A.MID", 5, 1, 2);
    t.AddFile("B.MID", -2, -1, 3);
    t.SetTitle(1, "Title");
    t.SetPlayMode(PM_ALL, 0, 0);
    ASSERT_EQ(t.Write(dir.file("two.obx")), 0);

    Bytes want{'O', 'R', 'B', 'E', 'L', 'O', ' ', 'B', 'i', 'n', 'a', 'r', 'y', 0, 0, 0};
    le16(want, 1);
    for (int i = 0; i < 3 + 8; ++i)
        le16(want, 0);
    le16(want, 2);
    le16(want, 0);
    le16(want, 1);
    le16(want, 2);
    le16(want, 0);
    le16(want, 1);
    le16(want, 2);
    record(want, 5, 1, 2, "C:\\A.MID", "");
    record(want, -2, -1, 3, "B.MID", "Title");
    const Bytes got = readBytes(dir.file("two.obx"));
    EXPECT_EQ(got.size(), 870u);
    EXPECT_EQ(got, want);
    EXPECT_EQ(dir.count(), 1u); // no temporary file left
}

TEST(DataFile, NewEmptyTableIs46Bytes) {
    TempDir dir;
    ASSERT_EQ(PlayTable().Write(dir.file("e.obx")), 0);
    EXPECT_EQ(readBytes(dir.file("e.obx")).size(), 46u);
}

TEST(DataFile, ReadThenWriteIsByteForByte) {
    TempDir dir;
    writeBytes(dir.file("in.obx"), threeEntryFile());
    PlayTable t;
    ASSERT_EQ(t.Read(dir.file("in.obx")), 0);
    EXPECT_EQ(t.GetSize(), 3);
    EXPECT_EQ(t.FileMode(), PM_ALL | PM_RANDOM);
    EXPECT_EQ(t.FilePriority(), 4);
    EXPECT_EQ(t.FileGroup(), 6);
    EXPECT_EQ(t.candidates(), (std::vector<std::int16_t>{0, 1, 2}));
    EXPECT_EQ(t.playOrder(), (std::vector<std::int16_t>{2, 0, 1}));
    EXPECT_EQ(t.entries().at(1).flag, -1);
    EXPECT_EQ(t.entries().at(2).flag, 0x12345678);
    ASSERT_EQ(t.Write(dir.file("out.obx")), 0);
    EXPECT_EQ(readBytes(dir.file("out.obx")), threeEntryFile());
}

TEST(DataFile, HeaderWordDecides) {
    TempDir dir;
    Bytes b = threeEntryFile();
    std::memcpy(b.data() + 6, "-anything", 9);
    writeBytes(dir.file("ok.obx"), b);
    PlayTable t;
    EXPECT_EQ(t.Read(dir.file("ok.obx")), 0);

    std::memcpy(b.data(), "orbelo", 6);
    writeBytes(dir.file("lower.obx"), b);
    EXPECT_EQ(t.Read(dir.file("lower.obx")), kHeader);
    EXPECT_EQ(t.GetSize(), 0);
    EXPECT_TRUE(t.candidates().empty());
}

struct CutCase {
    std::size_t length;
    int code;
    std::size_t candidates, order, entries;
    bool stateFromFile;
};

void PrintTo(const CutCase& c, std::ostream* os) {
    *os << "cut after " << c.length << " bytes";
}

class TruncatedFile : public ::testing::TestWithParam<CutCase> {
protected:
    // The three-entry file cut after the case's length, in `dir_`.
    std::string cutFile() {
        Bytes b = threeEntryFile();
        b.resize(GetParam().length);
        writeBytes(dir_.file("cut.obx"), b);
        return dir_.file("cut.obx");
    }
    TempDir dir_;
};

TEST_P(TruncatedFile, LeavesWhatWasReadSoFar) {
    const auto& c = GetParam();
    PlayTable t = withOldValues();
    const PlayState oldState = t.playState();
    const Properties oldProps = t.properties();
    ASSERT_EQ(t.Read(cutFile()), c.code);
    EXPECT_EQ(t.candidates().size(), c.candidates);
    EXPECT_EQ(t.playOrder().size(), c.order);
    EXPECT_EQ(t.GetSize(), static_cast<int>(c.entries));
    if (c.stateFromFile) {
        EXPECT_EQ(t.playState().position, 1);
    } else if (c.length <= 16) {
        EXPECT_EQ(t.playState(), oldState);
    }
    EXPECT_EQ(t.properties(), oldProps); // FileMode, FileGroup, FilePriority kept
}

// ReadWhole takes nothing of a file it cannot read whole: the table, its play order, its
// state and the current entry are as before, and the next pick is the one it would have made.
TEST_P(TruncatedFile, ReadWholeLeavesTheTableAsItWas) {
    const auto& c = GetParam();
    PlayTable t = withOldValues();
    PlayTable untouched = withOldValues();
    ASSERT_EQ(t.ReadWhole(cutFile()), c.code);
    EXPECT_EQ(t.GetSize(), 1);
    EXPECT_EQ(t.candidates(), untouched.candidates());
    EXPECT_EQ(t.playOrder(), untouched.playOrder());
    EXPECT_EQ(t.playState(), untouched.playState());
    EXPECT_EQ(t.properties(), untouched.properties());
    EXPECT_EQ(t.GetPlayFname(1), untouched.GetPlayFname(1));
    EXPECT_EQ(t.FileBase(), "old.mid");
}

INSTANTIATE_TEST_SUITE_P(
    Sections, TruncatedFile,
    ::testing::Values(CutCase{0, kHeader, 0, 0, 0, false}, CutCase{15, kHeader, 0, 0, 0, false},
                      CutCase{16, kReadInfo, 0, 0, 0, false}, CutCase{39, kReadInfo, 0, 0, 0, true},
                      CutCase{41, kReadIndex, 0, 0, 0, true},
                      CutCase{45, kReadIndex, 1, 0, 0, true},
                      CutCase{48, kReadTable, 3, 0, 0, true},
                      CutCase{52, kReadTable, 3, 1, 0, true},
                      CutCase{56, kReadEntry, 3, 3, 0, true},
                      CutCase{58 + 408 * 2 + 100, kReadEntry, 3, 3, 2, true}),
    [](const auto& info) { return "After" + std::to_string(info.param.length) + "Bytes"; });

TEST(DataFile, PartialInformationBlockKeepsTheRestOfTheOldState) {
    TempDir dir;
    Bytes b = threeEntryFile();
    b.resize(16 + 3); // mode and one byte of position
    writeBytes(dir.file("cut.obx"), b);
    PlayTable t = withOldValues();
    ASSERT_EQ(t.Read(dir.file("cut.obx")), kReadInfo);
    EXPECT_EQ(t.playState().mode, PM_ALL | PM_RANDOM);
    EXPECT_EQ(t.playState().position, 1);
    EXPECT_EQ(t.playState().pri, 9);
}

TEST(DataFile, FilesThatCannotBeOpenedLeaveTheTable) {
    TempDir dir;
    PlayTable t = withOldValues();
    EXPECT_EQ(t.Read(""), kCannotOpen);
    EXPECT_EQ(t.Write(""), kCannotOpen);
    EXPECT_EQ(t.Read(dir.file("missing.obx")), kCannotOpen);
    EXPECT_EQ(t.Read(dir.path().string()), kCannotOpen); // a folder
    EXPECT_EQ(t.Write(dir.file("no/such/folder.obx")), kCannotOpen);
    // No regular file: refused at once. A FIFO without a writer would hold a plain open
    // forever; the alarm ends the test if it does.
    const std::string fifo = dir.file("fifo.obx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(20);
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")})
        EXPECT_EQ(t.Read(path), kCannotOpen) << path;
    ::alarm(0);
    EXPECT_EQ(t.GetSize(), 1);
    EXPECT_EQ(t.playOrder().size(), 1u);
}

// A file read whole: the table ReadWhole leaves is the one Read leaves, and what Read never
// touches (the cut entries, the rest of the current entry) stays too.
TEST(DataFile, ReadWholeOfAGoodFileIsRead) {
    TempDir dir;
    writeBytes(dir.file("in.obx"), threeEntryFile());
    PlayTable byRead = withOldValues();
    PlayTable whole = withOldValues();
    for (PlayTable* t : {&byRead, &whole}) {
        t->AddFile("cut.mid", 1, 2, 3);
        ASSERT_EQ(t->Cut(1), 0);
    }
    ASSERT_EQ(byRead.Read(dir.file("in.obx")), 0);
    ASSERT_EQ(whole.ReadWhole(dir.file("in.obx")), 0);
    EXPECT_EQ(whole.GetSize(), 3);
    EXPECT_EQ(whole.playState(), byRead.playState());
    EXPECT_EQ(whole.candidates(), byRead.candidates());
    EXPECT_EQ(whole.playOrder(), byRead.playOrder());
    EXPECT_EQ(whole.properties(), byRead.properties());
    EXPECT_EQ(whole.properties().FileBase, "cut.mid");
    EXPECT_EQ(whole.properties().FileMode, PM_ALL | PM_RANDOM);
    EXPECT_EQ(whole.cutBuffer().size(), 1u);
    for (std::int16_t i = 0; i < 3; ++i) {
        EXPECT_EQ(0, std::memcmp(&whole.entries().at(std::size_t(i)),
                                 &byRead.entries().at(std::size_t(i)), sizeof(CPlayEntry)));
    }
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(whole.GetPlayFname(1), byRead.GetPlayFname(1)) << "pick " << k;
}

// ReadWhole's stamp names the file and hashes all of its contents as read, bytes after the
// last entry included: the same bytes hash alike, other bytes not.
TEST(DataFile, ReadWholeStampsWhatItTook) {
    TempDir dir;
    Bytes b = threeEntryFile();
    const std::string path = dir.file("in.obx");
    std::vector<std::uint64_t> hashes;
    for (const unsigned char tail : {0, 1, 2}) {
        Bytes file = b;
        if (tail > 0)
            file.push_back(tail); // ignored by the reader, but part of the contents
        writeBytes(path, file);
        PlayTable t;
        bool taken = false;
        FileStamp stamp;
        ASSERT_EQ(t.ReadWhole(path, &taken, &stamp), 0);
        EXPECT_TRUE(taken);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(stamp.size, static_cast<std::int64_t>(file.size()));
        EXPECT_EQ(stamp.inode, static_cast<std::uint64_t>(st.st_ino));
        EXPECT_EQ(stamp.mtimeNs, st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec);
        ContentHash whole;
        whole.add(reinterpret_cast<const char*>(file.data()), file.size());
        EXPECT_EQ(stamp.hash, whole.value());
        hashes.push_back(stamp.hash);
    }
    EXPECT_NE(hashes[0], hashes[1]);
    EXPECT_NE(hashes[1], hashes[2]);
    // A failed read stamps nothing.
    PlayTable t;
    FileStamp stamp;
    b.resize(100);
    writeBytes(path, b);
    EXPECT_EQ(t.ReadWhole(path, nullptr, &stamp), kReadEntry);
    EXPECT_EQ(stamp, FileStamp{});
}

TEST(DataFile, ResumesAtTheSavedPosition) {
    TempDir dir;
    writeBytes(dir.file("in.obx"), threeEntryFile()); // order 2 0 1, position 1
    PlayTable fresh;
    ASSERT_EQ(fresh.Read(dir.file("in.obx")), 0);
    EXPECT_EQ(fresh.GetPlayIndex(1), 0);

    PlayTable used;
    used.AddFile("x", 0, 0, 0);
    used.ResetPlayMode();
    used.GetPlayIndex(1);
    ASSERT_EQ(used.Read(dir.file("in.obx")), 0);
    EXPECT_EQ(used.GetPlayIndex(1), 1); // moves on from the saved position
}

TEST(DataFile, InconsistentListsRebuildOnTheFirstRequest) {
    TempDir dir;
    Bytes b = threeEntryFile();
    b[40] = 3;
    // Drop the last play order position: N2 = 2.
    b.erase(b.begin() + 54, b.begin() + 56);
    b[48] = 2;
    b[16] = PM_ALL; // table order
    writeBytes(dir.file("in.obx"), b);
    PlayTable t;
    ASSERT_EQ(t.Read(dir.file("in.obx")), 0);
    EXPECT_EQ(t.GetPlayIndex(1), 0);
    EXPECT_EQ(t.playOrder(), (std::vector<std::int16_t>{0, 1, 2}));
}

TEST(DataFile, NegativePositionInALoadedOrderIsNoEntry) {
    TempDir dir;
    Bytes b = threeEntryFile();
    b[50] = 0xf6; // -10
    b[51] = 0xff;
    b[18] = 0; // position 0
    writeBytes(dir.file("in.obx"), b);
    PlayTable t;
    ASSERT_EQ(t.Read(dir.file("in.obx")), 0);
    EXPECT_EQ(t.GetPlayIndex(1), kPositionOutside);
}

// --- a write that fails never costs the old file ------------------------------------------
// Keeping the old file, its mode and its links on any failure is the atomic save's own work
// (base/tests/AtomicSaveTest.cpp); here: Write goes through it, and reports a failed step with
// the code of the data file's section it was writing.

namespace {
PlayTable threeEntryTable() {
    PlayTable t;
    for (const char* f : {"a.mid", "b.mid", "c.mid"})
        t.AddFile(f, 0, 0, 0);
    t.SetPlayMode(PM_ALL, 0, 0); // 3 candidates, 3 positions: sections end at 16/40/48/56
    return t;
}
} // namespace

// Nothing reaches the target before the rename: when the rename fails, the old file is all
// there is, with no temporary file beside it.
TEST(DataFileWrite, GoesThroughTheAtomicSave) {
    TempDir dir;
    const std::string target = dir.file("list.obx");
    writeBytes(target, threeEntryFile());
    PlayTable t = threeEntryTable();
    t.AddFile("d.mid", 0, 0, 0);
    EXPECT_EQ(t.Write(target, orbelo::base::failNth(orbelo::base::SaveStep::Rename, 1, EXDEV)),
              kCannotOpen);
    EXPECT_EQ(readBytes(target), threeEntryFile());
    EXPECT_EQ(dir.count(), 1u);
}

namespace {
struct FaultCase {
    std::size_t failAt; // bytes accepted before the write fails
    int code;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << "fails after " << c.failAt << " bytes";
}

class WriteFault : public ::testing::TestWithParam<FaultCase> {};
} // namespace

TEST_P(WriteFault, ReportsTheSection) {
    TempDir dir;
    const std::string target = dir.file("list.obx");
    WriteOps ops = WriteOps::system();
    std::size_t accepted = 0;
    const std::size_t limit = GetParam().failAt;
    ops.write = [&](int fd, const void* data, size_t size) -> ssize_t {
        if (accepted >= limit) {
            errno = ENOSPC;
            return -1;
        }
        const size_t n = std::min(size, limit - accepted);
        accepted += n;
        return ::write(fd, data, n);
    };
    EXPECT_EQ(threeEntryTable().Write(target, ops), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Sections, WriteFault,
                         ::testing::Values(FaultCase{0, kHeader}, FaultCase{15, kHeader},
                                           FaultCase{16, kWriteInfo}, FaultCase{40, kWriteIndex},
                                           FaultCase{48, kWriteTable}, FaultCase{56, kWriteEntry},
                                           FaultCase{500, kWriteEntry}),
                         [](const auto& info) {
                             return "After" + std::to_string(info.param.failAt) + "Bytes";
                         });

namespace {
struct StepCase {
    const char* name;
    orbelo::base::SaveStep step;
    int nth;
    int code;
};

void PrintTo(const StepCase& c, std::ostream* os) {
    *os << c.name;
}

class WriteStepFault : public ::testing::TestWithParam<StepCase> {};
} // namespace

// After the last byte: the file's sync and the folder's count as the last section's; the
// rename, which may not replace the target, as a file that cannot be opened.
TEST_P(WriteStepFault, ReportsTheCodeOfTheStep) {
    TempDir dir;
    const std::string target = dir.file("list.obx");
    writeBytes(target, threeEntryFile());
    const StepCase& c = GetParam();
    EXPECT_EQ(threeEntryTable().Write(target, orbelo::base::failNth(c.step, c.nth, EIO)), c.code);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, WriteStepFault,
    ::testing::Values(StepCase{"FileSync", orbelo::base::SaveStep::Sync, 1, kWriteEntry},
                      StepCase{"Rename", orbelo::base::SaveStep::Rename, 1, kCannotOpen},
                      StepCase{"FolderSync", orbelo::base::SaveStep::Sync, 2, kWriteEntry}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataFileWrite, AFolderThatIsNotThereCannotBeOpened) {
    TempDir dir;
    EXPECT_EQ(threeEntryTable().Write(dir.file("missing/list.obx")), kCannotOpen);
}
