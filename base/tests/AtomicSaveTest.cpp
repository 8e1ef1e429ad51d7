#include "orbelo/base/AtomicSave.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace orbelo::base;
namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (fs::temp_directory_path() / "orbelo-save-XXXXXX").string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Names in the folder, so a left-over temporary file shows.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path_))
            out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    fs::path path_;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

mode_t modeOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

const std::string kOld = "the old contents\n";

// A 64 KiB tmpfs on a folder of its own, holding the old file; the test is skipped where
// this process may not mount (chmod proves nothing to root, a mount does).
class OnASmallDisk : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(mnt_);
        if (::mount("tmpfs", mnt_.c_str(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
        mounted_ = true;
        writeFile(target_, kOld);
    }
    void TearDown() override {
        if (mounted_)
            ::umount2(mnt_.c_str(), MNT_DETACH);
    }
    bool remountReadOnly() const {
        return ::mount("tmpfs", mnt_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    // The old file is all there is: byte for byte, and no temporary file beside it.
    void expectOldFileAlone() const {
        EXPECT_EQ(readFile(target_), kOld);
        EXPECT_EQ(std::distance(fs::directory_iterator(mnt_), {}), 1);
    }

    TempDir dir_;
    const std::string mnt_ = dir_.file("mnt");
    const std::string target_ = mnt_ + "/data.bin";
    bool mounted_ = false;
};

} // namespace

TEST(AtomicSave, NewFileGetsTheUmaskMode) {
    for (mode_t mask : {022, 027, 077}) {
        TempDir dir;
        const mode_t before = ::umask(mask);
        const SaveResult r = saveFile(dir.file("new.txt"), std::string_view("hello"));
        ::umask(before);
        ASSERT_TRUE(r) << describe(r);
        EXPECT_EQ(r.written, 5u);
        EXPECT_EQ(readFile(dir.file("new.txt")), "hello");
        EXPECT_EQ(modeOf(dir.file("new.txt")), 0666 & ~mask) << std::oct << mask;
        EXPECT_EQ(dir.names(), std::vector<std::string>{"new.txt"});
    }
}

TEST(AtomicSave, ReplacementKeepsModeAndOwner) {
    for (mode_t mode : {0600, 0640, 0755, 0444, 02750}) {
        TempDir dir;
        const std::string target = dir.file("keep.txt");
        writeFile(target, kOld);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::chown(target.c_str(), 1234, 5678), 0);
        }
        ASSERT_EQ(::chmod(target.c_str(), mode), 0); // after chown, which drops set-ID bits
        ASSERT_TRUE(saveFile(target, std::string_view("new")));
        EXPECT_EQ(readFile(target), "new");
        EXPECT_EQ(modeOf(target), mode) << std::oct << mode;
        if (root) {
            struct stat st {};
            ::stat(target.c_str(), &st);
            EXPECT_EQ(st.st_uid, 1234u);
            EXPECT_EQ(st.st_gid, 5678u);
        }
    }
}

struct LinkCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // link name -> what it says
    std::string saveAs;
    std::string written; // the file that gets the bytes
    bool oldExists;
};
void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}
class WriteThroughLinks : public testing::TestWithParam<LinkCase> {};

TEST_P(WriteThroughLinks, LinksStayLinks) {
    const LinkCase& c = GetParam();
    TempDir dir;
    fs::create_directory(dir.file("sub"));
    if (c.oldExists) {
        writeFile(dir.file(c.written), kOld);
        ::chmod(dir.file(c.written).c_str(), 0604);
    }
    for (const auto& [link, to] : c.links) {
        const std::string value = to[0] == '/' ? dir.file(to.substr(1)) : to;
        fs::create_symlink(value, dir.file(link));
    }
    const SaveResult r = saveFile(dir.file(c.saveAs), std::string_view("through"));
    ASSERT_TRUE(r) << describe(r);
    EXPECT_EQ(readFile(dir.file(c.written)), "through");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir.file(c.written))));
    for (const auto& [link, to] : c.links)
        EXPECT_TRUE(fs::is_symlink(dir.file(link))) << link;
    if (c.oldExists) {
        EXPECT_EQ(modeOf(dir.file(c.written)), 0604u);
    }
    // Nothing else was made: one regular file in all, no temporary file left.
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir.file(".")))
        files += e.is_regular_file() && !e.is_symlink();
    EXPECT_EQ(files, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Links, WriteThroughLinks,
    testing::Values(
        LinkCase{"Relative", {{"link", "real"}}, "link", "real", true},
        LinkCase{"Absolute", {{"link", "/real"}}, "link", "real", true},
        LinkCase{"IntoAnotherFolder", {{"link", "sub/real"}}, "link", "sub/real", true},
        LinkCase{"RelativeToTheLinksFolder", {{"sub/link", "../real"}}, "sub/link", "real", true},
        LinkCase{"Chain", {{"a", "b"}, {"b", "sub/real"}}, "a", "sub/real", true},
        LinkCase{"Dangling", {{"link", "sub/new"}}, "link", "sub/new", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AtomicSave, RefusesWhatItCannotReplace) {
    TempDir dir;
    fs::create_symlink("loop-b", dir.file("loop-a"));
    fs::create_symlink("loop-a", dir.file("loop-b"));
    fs::create_directory(dir.file("folder"));
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {dir.file("loop-a"), ELOOP},
        {dir.file("folder"), EISDIR},
        {dir.file("missing/x"), ENOENT},
        {"", ENOENT},
    };
    for (const auto& c : cases) {
        const SaveResult r = saveFile(c.path, std::string_view("x"));
        EXPECT_EQ(r.error, c.error) << c.path;
        EXPECT_EQ(r.step, SaveStep::Open) << c.path;
    }
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"folder", "loop-a", "loop-b"}));
}

struct Fault {
    SaveStep step;
    int nth;
    int error;
    std::uint64_t written; // bytes taken before the failure
};
// "Write2EIO": the second write fails with EIO.
std::string nameOf(const Fault& f) {
    const char* step = f.step == SaveStep::Write  ? "Write"
                       : f.step == SaveStep::Sync ? "Sync"
                                                  : "Rename";
    const char* error = f.error == ENOSPC  ? "ENOSPC"
                        : f.error == EIO   ? "EIO"
                        : f.error == EXDEV ? "EXDEV"
                                           : "Other";
    return step + std::to_string(f.nth) + error;
}
void PrintTo(const Fault& f, std::ostream* os) {
    *os << nameOf(f);
}
class InjectedFault : public testing::TestWithParam<Fault> {};

// Every failure before the rename leaves the old file byte for byte and no temporary file.
TEST_P(InjectedFault, KeepsTheOldFile) {
    const Fault& f = GetParam();
    TempDir dir;
    const std::string target = dir.file("data.bin");
    writeFile(target, kOld);
    const std::string bytes(3 << 19, 'n'); // 1.5 MiB: two write calls
    const SaveResult r = saveFile(target, bytes, failNth(f.step, f.nth, f.error));
    EXPECT_FALSE(r);
    EXPECT_EQ(r.step, f.step);
    EXPECT_EQ(r.error, f.error);
    EXPECT_EQ(r.written, f.written);
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.bin"});
}

INSTANTIATE_TEST_SUITE_P(Steps, InjectedFault,
                         testing::Values(Fault{SaveStep::Write, 1, ENOSPC, 0},
                                         Fault{SaveStep::Write, 2, EIO, 1u << 20},
                                         Fault{SaveStep::Sync, 1, EIO, 3u << 19},
                                         Fault{SaveStep::Sync, 1, ENOSPC, 3u << 19},
                                         Fault{SaveStep::Rename, 1, EXDEV, 3u << 19}),
                         [](const auto& info) { return nameOf(info.param); });

// After the rename the new file is in place; a failed sync of the folder is still reported,
// since the rename may not survive a crash.
TEST(AtomicSave, AFailedFolderSyncIsReported) {
    TempDir dir;
    const std::string target = dir.file("data.bin");
    writeFile(target, kOld);
    const SaveResult r = saveFile(target, std::string_view("new"), failNth(SaveStep::Sync, 2, EIO));
    EXPECT_EQ(r.step, SaveStep::SyncFolder);
    EXPECT_EQ(r.error, EIO);
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"data.bin"});
}

TEST(AtomicFile, HeaderFilledInAtTheEnd) {
    TempDir dir;
    const std::string target = dir.file("out.dat");
    AtomicFile f(target);
    ASSERT_TRUE(f.status());
    EXPECT_TRUE(f.write("....body"));
    EXPECT_TRUE(f.writeAt(0, "HEAD", 4));
    EXPECT_TRUE(f.write("+tail"));
    EXPECT_FALSE(fs::exists(target)); // nothing at the target before the commit
    const SaveResult r = f.commit();
    ASSERT_TRUE(r) << describe(r);
    EXPECT_EQ(r.written, 13u);
    EXPECT_EQ(readFile(target), "HEADbody+tail");
    EXPECT_FALSE(f.write("more")); // a committed file takes nothing more
}

TEST(AtomicFile, DroppedWithoutCommitLeavesNothing) {
    TempDir dir;
    const std::string target = dir.file("out.dat");
    writeFile(target, kOld);
    {
        AtomicFile f(target);
        EXPECT_TRUE(f.write("half of it"));
        EXPECT_EQ(dir.names().size(), 2u); // the temporary file beside the target
    }
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"out.dat"});
}

// A save removes the temporary files that killed saves of the same target left behind, once
// they have not changed for a minute. A younger one (a save of the same file running in another
// process) stays, and so does everything that is not exactly such a temporary file.
TEST(AtomicSave, RemovesStaleTemporaryFilesOfItsTargetOnly) {
    TempDir dir;
    writeFile(dir.file("list.obx"), kOld);
    enum Kind { File, Folder, Link };
    struct Left {
        std::string name;
        Kind kind;
        int ageSeconds;
        bool goes;
    };
    const int stale = kStaleTemporarySeconds + 60;
    const Left left[] = {
        {".list.obx.aB3xY9", File, stale, true},
        {".list.obx.000000", File, kStaleTemporarySeconds + 2, true},
        {".list.obx.q1w2e3", File, 0, false},                          // a save running now
        {".list.obx.r4t5y6", File, kStaleTemporarySeconds - 5, false}, // one still writing
        {".other.obx.aB3xY9", File, stale, false},                     // another file's
        {".list.obx.aB3xY", File, stale, false},                       // five characters
        {".list.obx.aB3xY9z", File, stale, false},                     // seven
        {".list.obx.aB3-Y9", File, stale, false},
        {"list.obx.aB3xY9", File, stale, false}, // not hidden
        {".list.obx.Folder", Folder, stale, false},
        {".list.obx.Link00", Link, stale, false},
    };
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    std::vector<std::string> expected{"list.obx"};
    for (const Left& l : left) {
        const std::string path = dir.file(l.name);
        if (l.kind == File)
            writeFile(path, "half a list");
        else if (l.kind == Folder)
            fs::create_directory(path);
        else
            fs::create_symlink(dir.file("gone"), path);
        const timespec when{now.tv_sec - l.ageSeconds, 0};
        const timespec times[2] = {when, when};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << l.name;
        if (!l.goes)
            expected.push_back(l.name);
    }
    std::sort(expected.begin(), expected.end());

    const SaveResult r = saveFile(dir.file("list.obx"), std::string_view("new list"));
    ASSERT_TRUE(r) << describe(r);
    EXPECT_EQ(readFile(dir.file("list.obx")), "new list");
    EXPECT_EQ(dir.names(), expected);
}

// A name near the file system's limit still gets a temporary file beside it.
TEST(AtomicSave, LongNames) {
    TempDir dir;
    std::string name;
    while (name.size() + 3 <= 255)
        name += "\xE3\x81\x82"; // あ
    ASSERT_TRUE(saveFile(dir.file(name), std::string_view("x")));
    EXPECT_EQ(dir.names(), std::vector<std::string>{name});
}

// A file size limit stands in for a full disk wherever the tests may not mount.
TEST(AtomicSave, FileSizeLimitKeepsTheOldFile) {
    TempDir dir;
    const std::string target = dir.file("big.bin");
    writeFile(target, kOld);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        rlimit lim{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &lim);
        const SaveResult r = saveFile(target, std::string(10000, 'x'));
        ::_exit(r.step == SaveStep::Write && r.error == EFBIG && r.written == 4096 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(readFile(target), kOld);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"big.bin"});
}

TEST_F(OnASmallDisk, FullDiskKeepsTheOldFile) {
    const SaveResult r = saveFile(target_, std::string(256 * 1024, 'x'));
    EXPECT_EQ(r.step, SaveStep::Write);
    EXPECT_EQ(r.error, ENOSPC);
    expectOldFileAlone();
    // Once there is room again, the same save goes through.
    EXPECT_TRUE(saveFile(target_, std::string(16 * 1024, 'y')));
    EXPECT_EQ(readFile(target_), std::string(16 * 1024, 'y'));
}

TEST_F(OnASmallDisk, ReadOnlyFolderKeepsTheOldFile) {
    ASSERT_TRUE(remountReadOnly()) << std::strerror(errno);
    const SaveResult r = saveFile(target_, std::string_view("new"));
    EXPECT_EQ(r.step, SaveStep::Open);
    EXPECT_EQ(r.error, EROFS);
    expectOldFileAlone();
}

TEST(AtomicSave, DescribeNamesTheStep) {
    EXPECT_EQ(describe(SaveResult{}), "saved");
    EXPECT_EQ(describe(SaveResult{ENOSPC, SaveStep::Write, 10}),
              std::string("write: ") + std::strerror(ENOSPC));
    EXPECT_EQ(describe(SaveResult{EIO, SaveStep::SyncFolder, 10}),
              std::string("sync of the folder: ") + std::strerror(EIO));
}
