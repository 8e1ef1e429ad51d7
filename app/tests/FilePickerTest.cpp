// The file picker of the list editor on real folders: name patterns regardless of case, the
// directory list's way down and its subfolders, the drive list's choice of a drive for a path.

#include "dialogs/FilePicker.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace orbelo::app {
namespace {

struct JoinRow {
    const char* dir;
    const char* name;
    const char* joined;
};

class JoinPath : public ::testing::TestWithParam<JoinRow> {};

TEST_P(JoinPath, JoinsWithOneSeparator) {
    const JoinRow& r = GetParam();
    EXPECT_EQ(joinPath(QString::fromUtf8(r.dir), QString::fromUtf8(r.name)).toStdString(),
              r.joined);
}

INSTANTIATE_TEST_SUITE_P(Rows, JoinPath,
                         ::testing::Values(JoinRow{"/", "a.mid", "/a.mid"},
                                           JoinRow{"/tmp/x", "a.mid", "/tmp/x/a.mid"},
                                           JoinRow{"/tmp/x/", "b.MID", "/tmp/x/b.MID"},
                                           JoinRow{"/home/曲", "歌.mid", "/home/曲/歌.mid"}));

class Picker : public ::testing::Test {
protected:
    // SetUp fills a fresh temporary folder with six visible files, one hidden file starting with a
    // dot, and two folders. The folder "sub.mid" matches the "*.mid" pattern, so the pattern rows
    // can show that folders are left out. Its child "inner" gives DirList a level to go down into.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        for (const char* name :
             {"a.mid", "B.MID", "c.Mid", "d.txt", "日本語.mid", "e.midi", ".hidden.mid"})
            touch(QString::fromUtf8(name));
        QDir(dir_.path()).mkpath(QStringLiteral("sub.mid/inner"));
        QDir(dir_.path()).mkpath(QStringLiteral("Another"));
    }
    // Opening a new file for writing creates it empty. The assert fails the test when the file
    // cannot be created.
    void touch(const QString& name) {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // QTemporaryDir removes the folder and its contents when the fixture is destroyed, so each
    // test starts from the same seven files and two folders.
    QTemporaryDir dir_;
};

struct PatternRow {
    const char* pattern;
    std::vector<std::string> names;
};

class FilePattern : public Picker, public ::testing::WithParamInterface<PatternRow> {};

// The names are read back through listCount and list, so each row's order is the order FileList
// keeps. "a.mid", "B.MID" and "c.Mid" sort without regard to case, and "日本語.mid" comes after the
// ASCII names.
TEST_P(FilePattern, ListsTheMatchingFilesOnlyInNameOrder) {
    FileList files;
    files.setPath(dir_.path());
    files.setPattern(QString::fromUtf8(GetParam().pattern));
    std::vector<std::string> listed;
    for (int i = 0; i < files.listCount(); ++i)
        listed.push_back(files.list(i).toStdString());
    EXPECT_EQ(listed, GetParam().names);
}

// An empty pattern lists the same names as "*.*". ';' separates several patterns, each matched
// regardless of case. "*.mi" and "zz*" match nothing, because a pattern must match the whole name:
// "e.midi" is not listed under "*.MID".
INSTANTIATE_TEST_SUITE_P(
    Rows, FilePattern,
    ::testing::Values(
        // Folders and hidden files never show; ".mid" files show under "*.MID".
        PatternRow{"*.MID", {"a.mid", "B.MID", "c.Mid", "日本語.mid"}},
        PatternRow{"*.*", {"a.mid", "B.MID", "c.Mid", "d.txt", "e.midi", "日本語.mid"}},
        PatternRow{"", {"a.mid", "B.MID", "c.Mid", "d.txt", "e.midi", "日本語.mid"}},
        PatternRow{"*.txt;*.MIDI", {"d.txt", "e.midi"}}, PatternRow{"zz*", {}},
        PatternRow{"*.mi", {}}));

// The widget is resized and shown so that items have on-screen rectangles to click. Clicking 0
// selects it, shift-clicking 2 extends the selection to 0..2, and ctrl-clicking 4 adds 4 without
// dropping the range. Items 3 and 5 of the six stay unselected.
TEST_F(Picker, FileListHasExtendedSelection) {
    FileList files;
    files.setPath(dir_.path());
    files.setPattern(QStringLiteral("*.*"));
    files.resize(200, 300);
    files.show();
    auto click = [&](int i, Qt::KeyboardModifiers mods) {
        QTest::mouseClick(files.viewport(), Qt::LeftButton, mods,
                          files.visualItemRect(files.item(i)).center());
    };
    click(0, Qt::NoModifier);
    click(2, Qt::ShiftModifier);
    click(4, Qt::ControlModifier);
    std::vector<bool> selected;
    for (int i = 0; i < files.listCount(); ++i)
        selected.push_back(files.selected(i));
    EXPECT_EQ(selected, (std::vector<bool>{true, true, true, false, true, false}));
}

// The spy is created after the first setPath, so that call is not counted. Subfolder names are
// compared after trimming, while the root item "/" is compared exactly.
TEST_F(Picker, DirListGoesDownIntoASubfolderAndReportsOneChange) {
    DirList dirs;
    ASSERT_TRUE(dirs.setPath(dir_.path()));
    QSignalSpy changes(&dirs, &DirList::change);
    // The way from the root, then the subfolders: "Another" and "sub.mid" at the end.
    const int n = dirs.count();
    ASSERT_GE(n, 3);
    EXPECT_EQ(dirs.item(n - 2)->text().trimmed(), QStringLiteral("Another"));
    EXPECT_EQ(dirs.item(n - 1)->text().trimmed(), QStringLiteral("sub.mid"));
    EXPECT_EQ(dirs.item(0)->text(), QStringLiteral("/"));

    // Emitting itemActivated stands in for the user choosing an item. It gives one change signal,
    // and "inner", the only subfolder of "sub.mid", becomes the last item.
    emit dirs.itemActivated(dirs.item(n - 1));
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(dirs.path(), QDir(dir_.path()).filePath(QStringLiteral("sub.mid")));
    EXPECT_EQ(dirs.item(dirs.count() - 1)->text().trimmed(), QStringLiteral("inner"));

    // Up again through the item of the parent folder.
    emit dirs.itemActivated(dirs.item(dirs.count() - 3));
    // After going down, the list ends with "sub.mid" at count-2 and "inner" at count-1. The item
    // at count-3 is therefore the temporary folder itself, and activating it goes back up.
    EXPECT_EQ(dirs.path(), QDir(dir_.path()).absolutePath());
    EXPECT_EQ(changes.count(), 2);
}

// setPath returns false both for a missing path and for a file, and the list keeps its folder.
// Setting the folder already shown returns true without a change signal.
TEST_F(Picker, DirListRefusesAPathThatIsNoFolderAndKeepsItsOwn) {
    DirList dirs;
    ASSERT_TRUE(dirs.setPath(dir_.path()));
    QSignalSpy changes(&dirs, &DirList::change);
    EXPECT_FALSE(dirs.setPath(dir_.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(dirs.setPath(dir_.filePath(QStringLiteral("a.mid"))));
    EXPECT_TRUE(dirs.setPath(dir_.path())); // the same folder: no change
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(dirs.path(), QDir(dir_.path()).absolutePath());
}

// The three drive roots are nested. A path under "sub.mid/inner" lies in all three, yet the drive
// with the deepest root is chosen. A repeated choice sends no signal, so two changes are counted.
// ".../sub.midx" only shares a prefix with the "sub" root, so the temporary folder's drive holds
// it.
TEST_F(Picker, DriveListChoosesTheDriveThatHoldsAPath) {
    DriveList drives;
    const QString sub = QDir(dir_.path()).filePath(QStringLiteral("sub.mid"));
    drives.setDrives({{QStringLiteral("/"), QStringLiteral("/")},
                      {QStringLiteral("scratch"), QDir(dir_.path()).absolutePath()},
                      {QStringLiteral("sub"), sub}});
    QSignalSpy changes(&drives, &DriveList::change);
    drives.setDriveOf(sub + QStringLiteral("/inner"));
    EXPECT_EQ(drives.drive(), sub);
    drives.setDriveOf(dir_.filePath(QStringLiteral("Another")));
    EXPECT_EQ(drives.drive(), QDir(dir_.path()).absolutePath());
    drives.setDriveOf(dir_.filePath(QStringLiteral("Another"))); // unchanged: no report
    EXPECT_EQ(changes.count(), 2);
    // A folder that merely starts with a drive's name is not on that drive.
    drives.setDriveOf(sub + QStringLiteral("x"));
    EXPECT_EQ(drives.drive(), QDir(dir_.path()).absolutePath());
}

// cleanPath makes the home comparison ignore trailing separators. When home is "/" itself, the
// first entry already covers it.
TEST(MachineDrives, StartWithTheRootAndHome) {
    const auto drives = DriveList::machineDrives();
    ASSERT_FALSE(drives.isEmpty());
    EXPECT_EQ(drives.front().root, QStringLiteral("/"));
    bool home = false;
    for (const auto& d : drives)
        home = home || d.root == QDir::cleanPath(QDir::homePath());
    EXPECT_TRUE(home || QDir::cleanPath(QDir::homePath()) == QStringLiteral("/"));
}

} // namespace
} // namespace orbelo::app
