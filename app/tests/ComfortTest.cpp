// What desktop players give their users and the jukebox gives too: reopening a list inside
// the piece it was closed in, files that moved found again.

#include "AppFixture.h"

#include "dialogs/FileApp.h"
#include "jukebox/Jukebox.h"
#include "jukebox/MovedFiles.h"
#include "windows/OBMain.h"

#include "toolkit/MenuArray.h"

#include <QAction>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace orbelo::app::test {
namespace {

class Resume : public AppFixture {
protected:
    // Three pieces of a minute; the list read at start.
    QString makeList(const QString& name = QStringLiteral("list.obx")) {
        return writeList(name, {{writeMidi(QStringLiteral("p0.mid"), 60000)},
                                {writeMidi(QStringLiteral("p1.mid"), 60000)},
                                {writeMidi(QStringLiteral("p2.mid"), 60000)}});
    }
    void restart(const QString& list) {
        program_.reset();
        start(list);
    }
    void switchOn() {
        program().obMain().ResumeInside->trigger();
        ASSERT_TRUE(jukebox().resumeInsidePiece());
    }
};

TEST_F(Resume, AListReopensInsideThePieceItWasClosedIn) {
    const QString list = makeList();
    start(list);
    switchOn();
    jukebox().step(); // the second piece
    jukebox().play();
    advance(2000);
    ASSERT_TRUE(jukebox().seekTo(30000));
    jukebox().ProgramEnd();

    restart(list);
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(jukebox().transport(), Transport::Loaded); // not playing
    EXPECT_NEAR(double(jukebox().position()), 30000.0, 1.5);
    // Play goes on from there.
    jukebox().play();
    advance(1000);
    EXPECT_NEAR(double(jukebox().position()), 31000.0, 1.5);
    // The setting is kept in orbelo32.conf.
    QFile conf(path(QStringLiteral("config/orbelo32.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("resume-inside-piece=1"));
}

TEST_F(Resume, ClosingByOpeningAnotherListKeepsThePlaceToo) {
    const QString list = makeList();
    const QString other =
        writeList(QStringLiteral("other.obx"), {{writeMidi(QStringLiteral("o.mid"), 5000)}});
    start(list);
    switchOn();
    jukebox().step();
    jukebox().step(); // the third piece
    ASSERT_TRUE(jukebox().seekTo(12000));
    QString o = other;
    jukebox().FileLoadFunc(o);
    QString back = list;
    jukebox().FileLoadFunc(back);
    EXPECT_EQ(jukebox().PlayIndex, 2);
    EXPECT_NEAR(double(jukebox().position()), 12000.0, 1.5);
}

TEST_F(Resume, OffByDefaultTheOrderGoesOnAsBefore) {
    const QString list = makeList();
    start(list);
    jukebox().step();
    ASSERT_TRUE(jukebox().seekTo(30000));
    jukebox().ProgramEnd();
    restart(list);
    EXPECT_FALSE(jukebox().resumeInsidePiece());
    EXPECT_EQ(jukebox().position(), 0);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("state/resume.json"))));
}

TEST_F(Resume, AChangedListOrAMissingPieceIsNotResumedInto) {
    const QString list = makeList();
    start(list);
    switchOn();
    jukebox().step();
    ASSERT_TRUE(jukebox().seekTo(20000));
    jukebox().ProgramEnd();
    // Another list under the same name: its second entry is another file.
    writeList(QStringLiteral("list.obx"), {{writeMidi(QStringLiteral("q0.mid"), 60000)},
                                           {writeMidi(QStringLiteral("q1.mid"), 60000)}});
    restart(list);
    EXPECT_EQ(jukebox().position(), 0);
    EXPECT_TRUE(ui_.texts().isEmpty());
}

class MovedEntries : public AppFixture {
protected:
    // p0 stays; p1 and p2 were moved two folders down, p3 into another folder beside the
    // list, p4 is gone.
    QString makeMovedList() {
        std::vector<Entry> entries;
        for (int i = 0; i < 5; ++i)
            entries.push_back({writeMidi(QStringLiteral("p%1.mid").arg(i), 5000)});
        const QString list = writeList(QStringLiteral("list.obx"), entries);
        QDir(dir_.path()).mkpath(QStringLiteral("a/b"));
        QDir(dir_.path()).mkpath(QStringLiteral("c"));
        moveTo(QStringLiteral("p1.mid"), QStringLiteral("a/b/p1.mid"));
        moveTo(QStringLiteral("p2.mid"), QStringLiteral("a/b/p2.mid"));
        moveTo(QStringLiteral("p3.mid"), QStringLiteral("c/p3.mid"));
        EXPECT_TRUE(QFile::remove(path(QStringLiteral("p4.mid"))));
        return list;
    }
    void moveTo(const QString& from, const QString& to) {
        ASSERT_TRUE(QDir(dir_.path()).rename(from, to));
    }
    bool opened(const QString& file) const {
        return commands_.filter(QStringLiteral("Open ") + file).size() > 0;
    }
    QByteArray listBytes() {
        QFile f(path(QStringLiteral("list.obx")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(MovedEntries, AreFoundNearTheListAndTheListIsFixedAfterOneQuestion) {
    const QString list = makeMovedList();
    ui_.choices = {0}; // fix the list
    start(list);
    settle(); // the search's question
    for (int i = 1; i <= 3; ++i) {
        jukebox().step();
        EXPECT_TRUE(jukebox().openFailure().isEmpty()) << "entry " << i;
    }
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p1.mid"))));
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p2.mid"))));
    EXPECT_TRUE(opened(path(QStringLiteral("c/p3.mid"))));
    ASSERT_EQ(ui_.messages.size(), 1); // one question for the list, naming every change
    for (const char* change :
         {"p1.mid → %1/a/b/p1.mid", "p2.mid → %1/a/b/p2.mid", "p3.mid → %1/c/p3.mid"})
        EXPECT_TRUE(ui_.messages[0].text.contains(QString::fromUtf8(change).arg(dir_.path())))
            << ui_.messages[0].text.toStdString();
    EXPECT_FALSE(ui_.messages[0].text.contains(QStringLiteral("p4.mid")));

    // The one that is nowhere is greyed in the editor and cannot be played.
    jukebox().step();
    EXPECT_FALSE(jukebox().openFailure().isEmpty());
    RowluxCalls& editor = program().fileApp().SelList();
    EXPECT_EQ(editor.ItemColor(4), 8);
    EXPECT_EQ(editor.ItemColor(1), 0);
    EXPECT_EQ(editor.ItemFont(4) & 2, 2);

    jukebox().ProgramEnd();
    const QByteArray saved = listBytes();
    EXPECT_TRUE(saved.contains(path(QStringLiteral("a/b/p1.mid")).toUtf8()));
    EXPECT_TRUE(saved.contains(path(QStringLiteral("c/p3.mid")).toUtf8()));
    EXPECT_TRUE(saved.contains(path(QStringLiteral("p4.mid")).toUtf8())); // kept as it was
}

TEST_F(MovedEntries, DeclinedTheyStillPlayAndTheListKeepsItsPaths) {
    const QString list = makeMovedList();
    const QByteArray before = listBytes();
    ui_.choices = {1}; // leave the list
    start(list);
    settle();
    jukebox().step();
    jukebox().step();
    EXPECT_TRUE(opened(path(QStringLiteral("a/b/p2.mid"))));
    EXPECT_EQ(ui_.messages.size(), 1);
    jukebox().ProgramEnd();
    const QByteArray after = listBytes();
    EXPECT_FALSE(after.contains(QByteArrayLiteral("a/b/")));
    EXPECT_EQ(after.size(), before.size());
}

// Albums full of files of one name: an entry gets a file only on good evidence, never the
// file of another album, and never two entries one file.
struct MovedCase {
    const char* name;
    QStringList listed;  // the list's entries, under the list's folder
    QStringList present; // the files there now
    QMap<QString, QString> found;
    QStringList ambiguous;
    QStringList notFound;
    int maxFolders = 20000;
};

class FindingMovedFiles : public ::testing::TestWithParam<MovedCase> {};

TEST_P(FindingMovedFiles, TakesAFileOnlyOnGoodEvidence) {
    const MovedCase& c = GetParam();
    QTemporaryDir dir;
    const QDir root(dir.path());
    for (const QString& file : c.present) {
        root.mkpath(QFileInfo(file).path());
        QFile f(root.filePath(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QStringList paths;
    for (const QString& file : c.listed)
        paths.append(root.filePath(file));
    MovedSearchLimits limits;
    limits.maxFolders = c.maxFolders;
    const MovedSearchResult r = FindMovedFiles(paths, dir.path(), limits);

    QMap<QString, QString> found;
    for (auto it = r.found.cbegin(); it != r.found.cend(); ++it)
        found.insert(root.relativeFilePath(it.key()), root.relativeFilePath(it.value()));
    auto relative = [&root](const QSet<QString>& set) {
        QStringList out;
        for (const QString& p : set)
            out.append(root.relativeFilePath(p));
        out.sort();
        return out;
    };
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(relative(r.ambiguous), c.ambiguous);
    EXPECT_EQ(relative(r.notFound), c.notFound);
}

const QString kA = QStringLiteral("A/track01.mid");
const QString kB = QStringLiteral("B/track01.mid");

INSTANTIATE_TEST_SUITE_P(
    Cases, FindingMovedFiles,
    ::testing::Values(
        // Both albums moved and renamed: either file could be either entry's.
        MovedCase{"AlbumsRenamed",
                  {kA, kB},
                  {"moved/A2/track01.mid", "moved/B2/track01.mid"},
                  {},
                  {kA, kB},
                  {}},
        MovedCase{"ANamesakeNearer",
                  {kA, kB},
                  {"aaa/track01.mid", "moved/A2/track01.mid", "moved/B2/track01.mid"},
                  {},
                  {kA, kB},
                  {}},
        // The albums kept their folders' names: each entry its own album's file.
        MovedCase{"AlbumsKeptTheirNames",
                  {kA, kB},
                  {"aaa/track01.mid", "moved/A/track01.mid", "moved/B/track01.mid"},
                  {{kA, "moved/A/track01.mid"}, {kB, "moved/B/track01.mid"}},
                  {},
                  {}},
        // One album moved: the only file of the name that no entry names yet.
        MovedCase{"OneAlbumMoved",
                  {kA, kB},
                  {"B/track01.mid", "moved/A2/track01.mid"},
                  {{kA, "moved/A2/track01.mid"}},
                  {},
                  {}},
        // One album's file left: it is that album's, not the other's too.
        MovedCase{"OneFileForTwoEntries",
                  {kA, kB},
                  {"moved/A/track01.mid"},
                  {{kA, "moved/A/track01.mid"}},
                  {kB},
                  {}},
        MovedCase{"TheLongestTailWins",
                  {"x/A/t.mid"},
                  {"y/A/t.mid", "z/x/A/t.mid"},
                  {{"x/A/t.mid", "z/x/A/t.mid"}},
                  {},
                  {}},
        MovedCase{"AUniqueNameAnywhere",
                  {"p1.mid", "gone.mid"},
                  {"a/b/p1.mid"},
                  {{"p1.mid", "a/b/p1.mid"}},
                  {},
                  {"gone.mid"}},
        // A walk cut short has not seen every file of the name.
        MovedCase{
            "AWalkCutShortIsNoProof", {"p1.mid"}, {"a/p1.mid", "z/p1.mid"}, {}, {"p1.mid"}, {}, 2}),
    [](const ::testing::TestParamInfo<MovedCase>& info) { return std::string(info.param.name); });

TEST_F(MovedEntries, AnotherAlbumsFileIsNeverWrittenIntoTheList) {
    // Two albums of one file name, moved and renamed, and a namesake nearer the list.
    const QString a = writeMidi(QStringLiteral("A/track01.mid"), 3000);
    const QString b = writeMidi(QStringLiteral("B/track01.mid"), 4000);
    const QString list = writeList(QStringLiteral("list.obx"), {{a}, {b}});
    QDir(dir_.path()).mkpath(QStringLiteral("moved"));
    moveTo(QStringLiteral("A"), QStringLiteral("moved/A2"));
    moveTo(QStringLiteral("B"), QStringLiteral("moved/B2"));
    writeMidi(QStringLiteral("aaa/track01.mid"), 5000);
    ui_.choices = {0}; // a question would be answered: fix the list
    start(list);
    program().obMain().MMControl1_PlayClick(0);
    advance(12000);
    EXPECT_EQ(jukebox().Playing, 0);
    // Nothing was asked, nothing played, and the message says why.
    EXPECT_EQ(ui_.texts(), QStringList{kNothingPlayable});
    EXPECT_FALSE(opened(QStringLiteral("track01.mid")));
    RowluxCalls& editor = program().fileApp().SelList();
    EXPECT_EQ(editor.ItemColor(0), 8);
    EXPECT_EQ(editor.ItemColor(1), 8);
    jukebox().ProgramEnd();
    EXPECT_EQ(readList(list),
              (QStringList{QStringLiteral("track01.mid|"), QStringLiteral("track01.mid|")}));
    EXPECT_TRUE(listBytes().contains(a.toUtf8()));
    EXPECT_TRUE(listBytes().contains(b.toUtf8()));
}

TEST_F(MovedEntries, PlayWaitsForTheSearchWithoutHoldingTheWindow) {
    // The search is held until the test lets it go (at the latest when the test ends).
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        void wait() {
            std::unique_lock lock(m);
            cv.wait(lock, [this] { return open; });
        }
        void release() {
            {
                std::lock_guard lock(m);
                open = true;
            }
            cv.notify_all();
        }
    };
    auto gate = std::make_shared<Gate>();
    struct ReleaseAtEnd {
        std::shared_ptr<Gate> gate;
        ~ReleaseAtEnd() { gate->release(); }
    } releaseAtEnd{gate};
    waitForSearches_ = false;
    searchLimits_.beforeSearch = [gate] { gate->wait(); };
    const QString list = makeMovedList();
    QFile::remove(path(QStringLiteral("p0.mid")));
    writeMidi(QStringLiteral("c/p0.mid"), 5000);
    ui_.choices = {1};
    start(list);
    // The first entry is looked for; Play is taken and waits; the window answers.
    EXPECT_TRUE(jukebox().awaitingSearch());
    program().obMain().MMControl1_PlayClick(0);
    settle();
    EXPECT_EQ(jukebox().Playing, 0);
    EXPECT_EQ(jukebox().transport(), Transport::Loaded);
    EXPECT_TRUE(jukebox().titleTip().contains(QStringLiteral("ファイルを探しています")));
    EXPECT_TRUE(ui_.messages.isEmpty());
    gate->release();
    jukebox().movedFiles().waitForSearch();
    settle();
    // Found: it plays from where it is now, and the list's question follows.
    EXPECT_EQ(jukebox().Playing, 1);
    EXPECT_TRUE(opened(path(QStringLiteral("c/p0.mid"))));
    EXPECT_EQ(ui_.messages.size(), 1);
    EXPECT_FALSE(jukebox().awaitingSearch());
}

class FirstMinute : public AppFixture {
protected:
    // The demo as a package installs it: a list naming pieces beside it.
    void install() {
        QDir(dir_.path()).mkpath(QStringLiteral("installed"));
        writeList(QStringLiteral("installed/demo.obx"),
                  {{writeMidi(QStringLiteral("installed/one.mid"), 3000), QStringLiteral("一")},
                   {writeMidi(QStringLiteral("installed/two.mid"), 3000)}});
    }
    QString userCopy() { return path(QStringLiteral("data/demo.obx")); }
};

TEST_F(FirstMinute, TheFirstStartFindsTheDemoListInTheFileMenu) {
    install();
    start();
    ASSERT_EQ(jukebox().RecentCount, 1);
    EXPECT_EQ(jukebox().RecentFiles[1], userCopy());
    EXPECT_EQ(program().obMain().DataFile().item(0)->text(), userCopy());
    EXPECT_TRUE(program().obMain().DataFile().item(0)->isEnabled());
    // It opens and plays the installed pieces; the user's copy takes the play position.
    jukebox().openRecent(0);
    EXPECT_EQ(jukebox().DataPath, userCopy());
    EXPECT_TRUE(jukebox().openFailure().isEmpty());
    EXPECT_EQ(jukebox().EntryCount, 2);
    jukebox().step();
    jukebox().ProgramEnd();
    EXPECT_EQ(readList(userCopy()),
              (QStringList{QStringLiteral("one.mid|一"), QStringLiteral("two.mid|")}));
}

TEST_F(FirstMinute, OnlyTheVeryFirstStartAndNeverOverAUsersFile) {
    install();
    // A user's own demo.obx in the data folder stays as it is.
    QDir(dir_.path()).mkpath(QStringLiteral("data"));
    writeList(QStringLiteral("data/demo.obx"), {{writeMidi(QStringLiteral("mine.mid"), 3000)}});
    start();
    EXPECT_EQ(readList(userCopy()), QStringList{QStringLiteral("mine.mid|")});
    jukebox().ProgramEnd();

    // Later starts keep the recent list as the user left it (here: emptied).
    QFile::remove(userCopy());
    ASSERT_TRUE(QFile(path(QStringLiteral("config/ORBELO.ENV"))).open(QIODevice::WriteOnly));
    program_.reset();
    start();
    EXPECT_EQ(jukebox().RecentCount, 0);
    EXPECT_FALSE(QFile::exists(userCopy()));
}

TEST_F(FirstMinute, WithoutAnInstalledDemoTheMenuIsEmptyAsBefore) {
    start();
    EXPECT_EQ(jukebox().RecentCount, 0);
    EXPECT_FALSE(QFile::exists(userCopy()));
}

} // namespace
} // namespace orbelo::app::test
