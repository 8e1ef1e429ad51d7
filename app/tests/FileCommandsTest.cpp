// The File menu: New, Open, Save, Save As, the recent files, the changed-contents prompt and
// the change flags, on real data files in a scratch folder.

#include "AppFixture.h"

#include "controls/TunestakCalls.h"
#include "dialogs/FileApp.h"
#include "toolkit/MenuArray.h"
#include "windows/OBMain.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace orbelo::app::test {
namespace {

// Returns the file's bytes, or the marker "<missing>" when it cannot be opened, so before/after
// comparisons still give a result if a file disappears.
QByteArray readAll(const QString& p) {
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Re-exports path, program and ui_ as public so that the captureless lambdas in the ChangeFlags
// table, which only receive a FileCommands&, can reach them.
class FileCommands : public AppFixture {
public:
    using AppFixture::path;
    using AppFixture::program;
    using AppFixture::ui_;

    // Two lists: A (two entries) read at start, B (three entries) to open.
    void SetUp() override {
        // The base SetUp runs first because writeList and writeMidi write into the scratch folder
        // it prepares.
        AppFixture::SetUp();

        // A has two entries and B three, so EntryCount shows which list is loaded; after one
        // addEntry on A it is also 3, which is why the tests check DataTitle as well.
        listA = writeList(QStringLiteral("A.obx"),
                          {{writeMidi(QStringLiteral("a0.mid"), 1000), QStringLiteral("あ"), 1, 0},
                           {writeMidi(QStringLiteral("a1.mid"), 1000), {}, 2, 0}});
        listB = writeList(QStringLiteral("B.obx"),
                          {{writeMidi(QStringLiteral("b0.mid"), 1000), {}, 0, 0},
                           {writeMidi(QStringLiteral("b1.mid"), 1000), {}, 0, 0},
                           {writeMidi(QStringLiteral("b2.mid"), 1000), {}, 0, 0}});
    }
    // Shortcut to the main window whose menu actions and media-control handlers the tests drive.
    OBMain& w() { return program().obMain(); }
    // Entries added as the list editor adds them.
    void addEntry() {
        // Setting TableEdited to -1 is what separates an edit of the table from a mere position
        // change: with it, Open asks the YesNoCancel question; after only a step, the list is
        // saved without asking.
        jukebox().TableEdited = -1;
        jukebox().MarkChanged();
        // AddFile returns 0 on success; EntryCount is incremented here as well, so the count and
        // the stack stay in step.
        ASSERT_EQ(jukebox().Stak().AddFile(writeMidi(QStringLiteral("new.mid"), 500), 0, 0, 0), 0);
        ++jukebox().EntryCount;
    }
    QString listA, listB;
};

TEST_F(FileCommands, SaveWithoutANameAsksProposingUnnamed) {
    start();
    ASSERT_EQ(jukebox().Stak().AddFile(writeMidi(QStringLiteral("x.mid"), 500), 0, 0, 0), 0);
    ui_.fileAnswers.push_back(Chosen(path(QStringLiteral("mine"))));
    w().FileSave->trigger();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    const FileDialogRequest& r = ui_.fileRequests[0];
    EXPECT_TRUE(r.save);
    EXPECT_EQ(r.fileName, QStringLiteral("Unnamed.OBX"));
    EXPECT_EQ(r.filter, QStringLiteral("Orbelo (*.obx)|*.obx|Text (*.txt)|*.txt|All(*.*)|*.*"));
    EXPECT_EQ(r.defaultExt, QStringLiteral(".OBX"));
    EXPECT_TRUE(r.overwritePrompt);
    EXPECT_TRUE(r.createPrompt);
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("mine.OBX"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("mine.OBX"))));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [mine.OBX]"));
    // Recent slots are indexed from 1, and the saved file takes slot 1 with its full path.
    EXPECT_EQ(jukebox().RecentFiles[1], path(QStringLiteral("mine.OBX")));
}

// A step changes only the play position, so Save writes A without a dialog and clears DataChanged,
// while Save As always asks and proposes the current name.
TEST_F(FileCommands, SaveWithANameWritesSilentlyAndSaveAsAlwaysAsks) {
    start(listA);
    w().MMControl1_StepClick(0);
    const QByteArray before = readAll(listA);
    w().FileSave->trigger();
    EXPECT_TRUE(ui_.fileRequests.isEmpty());
    EXPECT_NE(readAll(listA), before); // the new play position
    EXPECT_EQ(jukebox().DataChanged, 0);

    // A cancelled Save As must leave the name and title as they were.
    ui_.fileAnswers.push_back(Cancelled());
    w().FileSaveAs->trigger();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    EXPECT_EQ(ui_.fileRequests[0].fileName, QStringLiteral("A.obx"));
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("A.obx")); // cancelled: nothing changed
}

// One row per answer to the save prompt, with the expected outcome for B and for file A.
struct PromptCase {
    const char* name;
    MsgAnswer answer;
    bool opened;   // B read afterwards
    bool aWritten; // the edited table written to A
};

class OpenAfterEdits : public FileCommands, public ::testing::WithParamInterface<PromptCase> {};

// Yes writes A and then opens B, No opens B and leaves A on disk as it was, and Cancel stops
// before the Open dialog, so no file request is made at all.
TEST_P(OpenAfterEdits, AskAndFollowTheAnswer) {
    const PromptCase& c = GetParam();
    start(listA);
    addEntry();
    const QByteArray before = readAll(listA);
    ui_.answers.push_back(c.answer);
    ui_.fileAnswers.push_back(Chosen(listB));
    w().FIleOpen->trigger();
    // The prompt names the current list, uses the save caption, offers Yes, No and Cancel, and
    // shows no icon.
    ASSERT_GE(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("A.obx内容が変更されています。保存しますか？"));
    EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("ファイルセーブ"));
    EXPECT_EQ(ui_.messages[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(ui_.messages[0].icon, MsgIcon::None);
    EXPECT_EQ(jukebox().DataTitle, c.opened ? QStringLiteral("B.obx") : QStringLiteral("A.obx"));
    EXPECT_EQ(jukebox().EntryCount, c.opened ? 3 : 3 /* A with the added entry */);
    EXPECT_EQ(readAll(listA) != before, c.aWritten);
    EXPECT_EQ(ui_.fileRequests.size(), c.answer == MsgAnswer::Cancel ? 0 : 1);
}

// The name lambda turns each row into a test suffix such as
// Table/OpenAfterEdits.AskAndFollowTheAnswer/Yes.
INSTANTIATE_TEST_SUITE_P(Table, OpenAfterEdits,
                         ::testing::Values(PromptCase{"Yes", MsgAnswer::Yes, true, true},
                                           PromptCase{"No", MsgAnswer::No, true, false},
                                           PromptCase{"Cancel", MsgAnswer::Cancel, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With only the position changed there is no prompt; A is rewritten before B is read, and both
// flags end at 0.
TEST_F(FileCommands, OpenAfterOnlyThePositionChangedSavesSilently) {
    start(listA);
    w().MMControl1_StepClick(0);
    const QByteArray before = readAll(listA);
    ui_.fileAnswers.push_back(Chosen(listB));
    w().FIleOpen->trigger();
    EXPECT_TRUE(ui_.messages.isEmpty());
    EXPECT_EQ(ui_.fileRequests.size(), 1); // the Open dialog only
    EXPECT_NE(readAll(listA), before);
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("B.obx"));
    EXPECT_EQ(jukebox().DataChanged, 0);
    EXPECT_EQ(jukebox().TableEdited, 0);
}

// Cancelling the Open dialog shows no message and keeps A loaded.
TEST_F(FileCommands, OpenCancelledIsSilent) {
    start(listA);
    ui_.fileAnswers.push_back(Cancelled());
    w().FIleOpen->trigger();
    EXPECT_TRUE(ui_.messages.isEmpty());
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("A.obx"));
}

// The environment file lists B, so DataFile item 0 is B; since the table was edited, choosing it
// asks for a save name first, proposing A.obx.
TEST_F(FileCommands, ARecentFileAfterEditsAsksForANameAndCancelKeepsTheList) {
    writeFile(QStringLiteral("config/ORBELO.ENV"), listB.toUtf8() + "\r\n");
    start(listA);
    addEntry();
    const QByteArray before = readAll(listA);
    ui_.fileAnswers.push_back(Cancelled());
    // Cancelling that save dialog aborts the whole command: A stays loaded with its three entries,
    // DataChanged stays 1 and A's file is untouched.
    w().DataFile().item(0)->trigger();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    EXPECT_EQ(ui_.fileRequests[0].fileName, QStringLiteral("A.obx"));
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("A.obx"));
    EXPECT_EQ(jukebox().EntryCount, 3);
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_EQ(readAll(listA), before);

    // Saved under another name this time: the recent file is read.
    ui_.fileAnswers.push_back(Chosen(path(QStringLiteral("A2.obx"))));
    // This time a new name is chosen, so the edited table goes to A2.obx and the recent file B is
    // then read.
    w().DataFile().item(0)->trigger();
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("B.obx"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [B.obx]"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("A2.obx"))));
}

// The environment file lists B then A; reading A, which is already in slot 2, leaves it there, so
// the order and the count of 2 stay as they were.
TEST_F(FileCommands, ReadingAFileAlreadyInTheRecentListKeepsItsPlace) {
    writeFile(QStringLiteral("config/ORBELO.ENV"), (listB + "\r\n" + listA + "\r\n").toUtf8());
    start(listA);
    EXPECT_EQ(jukebox().RecentFiles[1], listB);
    EXPECT_EQ(jukebox().RecentFiles[2], listA);
    EXPECT_EQ(jukebox().RecentCount, 2);
}

// New empties the name and the entries but sets DataChanged to 1, so ending the program asks where
// to save, proposing Unnamed.OBX rather than A's path.
TEST_F(FileCommands, NewForgetsTheNameAndTheNextSaveAsks) {
    start(listA);
    const QByteArray before = readAll(listA);
    w().FileCreate->trigger();
    EXPECT_EQ(jukebox().DataTitle, QString());
    EXPECT_EQ(jukebox().EntryCount, 0);
    EXPECT_EQ(jukebox().Stak().GetSize(), 0);
    EXPECT_EQ(jukebox().DataChanged, 1);
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [新規ﾃﾞｰﾀ]"));
    EXPECT_EQ(program().fileApp().windowTitle(), QStringLiteral("新規データの作成"));
    EXPECT_TRUE(w().FileEdit->isEnabled());
    ASSERT_EQ(jukebox().Stak().AddFile(writeMidi(QStringLiteral("n.mid"), 500), 0, 0, 0), 0);
    ui_.fileAnswers.push_back(Cancelled());
    jukebox().ProgramEnd();
    ASSERT_EQ(ui_.fileRequests.size(), 1);
    EXPECT_EQ(ui_.fileRequests[0].fileName, QStringLiteral("Unnamed.OBX"));
    EXPECT_EQ(readAll(listA), before); // the other list's file was never overwritten
}

// The file dialog's title is cleared first and used as a sign: it stays empty while playing
// because the edit is refused, and after Stop it gets the edit title.
TEST_F(FileCommands, EditListIsRefusedWhilePlaying) {
    start(listA);
    w().MMControl1_PlayClick(0);
    program().fileApp().setWindowTitle(QString());
    w().FileEdit_Click();
    EXPECT_EQ(program().fileApp().windowTitle(), QString());
    w().MMControl1_StopClick(0);
    w().FileEdit->trigger();
    EXPECT_EQ(program().fileApp().windowTitle(), QStringLiteral("データの編集"));
}

// Each row holds a command to run on a freshly loaded A and the DataChanged and TableEdited values
// expected afterwards; captureless lambdas convert to the plain function pointer.
struct FlagCase {
    const char* name;
    void (*action)(FileCommands&);
    int dataChanged, tableEdited;
};

class ChangeFlags : public FileCommands, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(ChangeFlags, FollowEveryCommand) {
    start(listA);
    EXPECT_EQ(jukebox().DataChanged, 0);
    EXPECT_EQ(jukebox().TableEdited, 0);
    GetParam().action(*this);
    EXPECT_EQ(jukebox().DataChanged, GetParam().dataChanged);
    EXPECT_EQ(jukebox().TableEdited, GetParam().tableEdited);
}

// Navigation, mode and reset commands set only DataChanged; TimeForm and Play set neither; saving
// or reading clears both.
INSTANTIATE_TEST_SUITE_P(
    Table, ChangeFlags,
    ::testing::Values(
        FlagCase{"Next", [](FileCommands& f) { f.w().MMControl1_StepClick(0); }, 1, 0},
        FlagCase{"Back", [](FileCommands& f) { f.w().MMControl1_BackClick(0); }, 1, 0},
        FlagCase{"Notice", [](FileCommands& f) { f.w().MMControl1_Done(4); }, 1, 0},
        FlagCase{"Random", [](FileCommands& f) { f.w().RANDAM->trigger(); }, 1, 0},
        FlagCase{"Repeat", [](FileCommands& f) { f.w().REPEAT->trigger(); }, 1, 0},
        FlagCase{"Reset", [](FileCommands& f) { f.w().Reset->trigger(); }, 1, 0},
        FlagCase{"TimeForm", [](FileCommands& f) { f.w().TimeForm->trigger(); }, 0, 0},
        FlagCase{"Play", [](FileCommands& f) { f.w().MMControl1_PlayClick(0); }, 0, 0},
        FlagCase{"AddThenSave",
                 [](FileCommands& f) {
                     f.addEntry();
                     f.w().FileSave->trigger();
                 },
                 0, 0},
        FlagCase{"SaveFailsStillClears",
                 [](FileCommands& f) {
                     f.addEntry();
                     // The folder does not exist, so the write fails, yet the row expects both
                     // flags cleared anyway.
                     f.jukebox().DataPath = f.path(QStringLiteral("no/such/dir/x.obx"));
                     f.w().FileSave->trigger();
                 },
                 0, 0},
        FlagCase{"Read",
                 [](FileCommands& f) {
                     f.addEntry();
                     QString b = f.listB;
                     // No is queued for the save prompt, so B is read without A being written.
                     f.ui_.answers.push_back(MsgAnswer::No);
                     f.ui_.fileAnswers.push_back(Chosen(b));
                     f.w().FIleOpen->trigger();
                 },
                 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// FileLoadFunc is called directly with a path that does not exist: one "cannot open" message is
// shown, and A's name and two entries remain.
TEST_F(FileCommands, AMissingFileChangesNothing) {
    start(listA);
    QString missing = path(QStringLiteral("nowhere.obx"));
    w().FileLoadFunc(missing);
    ASSERT_EQ(ui_.texts(), QStringList{QStringLiteral("ファイルが開けません")});
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("A.obx"));
    EXPECT_EQ(jukebox().EntryCount, 2);
}

// A file whose content is not a list gives the format message and leaves the stack, the count, the
// name and the title as they were for A.
TEST_F(FileCommands, AFileThatIsNoListChangesNothing) {
    start(listA);
    QString bad = writeFile(QStringLiteral("bad.obx"), "garbage");
    w().FileLoadFunc(bad);
    ASSERT_EQ(ui_.texts(), QStringList{QStringLiteral("フォーマットが違います")});
    EXPECT_EQ(jukebox().EntryCount, 2);
    EXPECT_EQ(jukebox().Stak().GetSize(), 2);
    EXPECT_EQ(jukebox().DataTitle, QStringLiteral("A.obx"));
    EXPECT_EQ(w().windowTitle(), QStringLiteral("Orbelo32 [A.obx]"));
    // At exit, A gets its own two entries back, nothing of the other file.
    jukebox().ProgramEnd();
    // readList parses the file written at exit, so a count of 2 shows that no entry from the bad
    // file reached A.
    EXPECT_EQ(readList(listA).size(), 2);
}

} // namespace
} // namespace orbelo::app::test
