// The list editor driven as a user drives it: clicks on the file list, the buttons and the
// entry list (the real ROWLUX control), right clicks with Shift and Ctrl, double clicks that
// open the entry data dialog. After every step item i of the list must be entry i of the play
// table.

#include "DialogFixture.h"

#include "dialogs/FilePicker.h"
#include "dialogs/WorkProgress.h"

#include "orbelo/smf/Writer.h"

#include <QDir>
#include <QFile>
#include <QProgressDialog>

#include <random>

namespace orbelo::app::test {
namespace {

using testing::clickArrow;
using testing::clickBelowItems;
using testing::clickFile;
using testing::clickItem;
using testing::doubleClickItem;

// Three of the names are Japanese, and the extensions come in three letter cases. All six are
// listed under the *.MID pattern the editor opens with.
const QStringList kSongs = {QStringLiteral("01 朝.mid"), QStringLiteral("02 昼.MID"),
                            QStringLiteral("03 夜.Mid"), QStringLiteral("04.mid"),
                            QStringLiteral("05.mid"),    QStringLiteral("06.mid")};

class FileAppTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // Every test starts with the editor open on a folder holding these files.
        openEditor(kSongs);
    }
    void addAll() { click(editor().AppAll()); }
    // Counts only: the list's items, the table's names and the jukebox's entry count must agree.
    void expectInSync() {
        const QStringList table = tableNames();
        EXPECT_EQ(listItems().size(), table.size());
        EXPECT_EQ(jukebox().EntryCount, table.size());
    }
};

TEST_F(FileAppTest, OpensWithThePatternOfMidiFilesAndNoDeleteButtons) {
    EXPECT_EQ(editor().windowTitle(), QStringLiteral("新規データの作成"));
    // The editor opens on this pattern, with a second choice that lists every file.
    EXPECT_EQ(editor().Path()->currentText(), QStringLiteral("*.MID"));
    ASSERT_EQ(editor().Path()->count(), 2);
    EXPECT_EQ(editor().Path()->itemText(1), QStringLiteral("*.*"));
    EXPECT_EQ(editor().File1()->listCount(), kSongs.size()); // readme.txt is not listed
    // With an empty table there is nothing to delete, so both delete buttons start disabled.
    EXPECT_FALSE(editor().DelOne()->isEnabled());
    EXPECT_FALSE(editor().DelAll()->isEnabled());
    // The entry list is the extended list control, with the editor's settings.
    ASSERT_NE(listControl(), nullptr);
    EXPECT_EQ(listControl()->classId(), QStringLiteral("{A4C7E193-6F2B-4E8D-B513-7E0D3C9F5A21}"));
    EXPECT_EQ(list().MultiSelect(), 0);
    EXPECT_FALSE(list().Sorted());
    EXPECT_FALSE(list().ListItemMove());
    EXPECT_TRUE(list().IntegralHeight());
    EXPECT_EQ(list().BackColor(), 0x00FFFFFF);
    // Compared as quint32, so a value with the top bit set matches the unsigned literal whatever
    // the signedness of ForeColor.
    EXPECT_EQ(quint32(list().ForeColor()), 0x80000012u);
}

TEST_F(FileAppTest, TypedPatternChoosesTheFilesAndTheListItemBringsItBack) {
    QLineEdit* typed = editor().Path()->lineEdit();
    typed->selectAll();
    // Typing the pattern into the combo's edit field lists the files again: only the text file
    // matches.
    testing::typeText(typed, QStringLiteral("*.txt"));
    EXPECT_EQ(editor().File1()->listCount(), 1);
    EXPECT_EQ(editor().File1()->list(0), QStringLiteral("readme.txt"));
    // activated is emitted directly, as choosing item 1 from the popup would. The one extra file
    // listed is readme.txt.
    editor().Path()->activated(1); // "*.*" chosen from the list
    EXPECT_EQ(editor().File1()->listCount(), kSongs.size() + 1);
}

TEST_F(FileAppTest, AddAppendsTheSelectedFilesInListOrderAndDeselectsThem) {
    // File 4 is clicked first and file 1 added with Ctrl, yet the entries come in the file list's
    // order: 1, then 4.
    clickFile(editor().File1(), 4);
    clickFile(editor().File1(), 1, Qt::ControlModifier);
    click(editor().AppOne());
    EXPECT_EQ(listItems(), (QStringList{kSongs[1], kSongs[4]}));
    EXPECT_EQ(tableNames(), listItems());
    EXPECT_FALSE(editor().File1()->selected(1));
    EXPECT_FALSE(editor().File1()->selected(4));
    // The entry's path is the folder joined with the listed name.
    ASSERT_EQ(stak().GetPath(0), 0);
    // GetPath(0) returns 0 on success and makes entry 0 the one FilePath reports. The table is
    // read this way throughout: a Get call picks the entry, an accessor reads it.
    EXPECT_EQ(stak().FilePath(), QDir(path(QStringLiteral("songs"))).filePath(kSongs[1]));
    EXPECT_TRUE(editor().DelOne()->isEnabled());
    EXPECT_TRUE(editor().DelAll()->isEnabled());
}

TEST_F(FileAppTest, TheSameFileTwiceMakesTwoEntriesDeletedOneByOne) {
    clickFile(editor().File1(), 2);
    click(editor().AppOne());
    clickFile(editor().File1(), 2);
    click(editor().AppOne());
    EXPECT_EQ(listItems(), (QStringList{kSongs[2], kSongs[2]}));
    // Item 1 of two identical entries is removed; the one left is entry 0 of the table.
    clickItem(listControl(), 1);
    click(editor().DelOne());
    EXPECT_EQ(listItems(), (QStringList{kSongs[2]}));
    EXPECT_EQ(list().ListIndex(), -1); // no current item after a delete
    click(editor().DelOne());          // nothing selected: nothing removed
    EXPECT_EQ(tableNames(), (QStringList{kSongs[2]}));
    clickItem(listControl(), 0);
    click(editor().DelOne());
    EXPECT_TRUE(tableNames().isEmpty());
    expectInSync();
    EXPECT_FALSE(editor().DelOne()->isEnabled());
    EXPECT_FALSE(editor().DelAll()->isEnabled());
}

TEST_F(FileAppTest, AddAllTakesEveryListedFileAndKeepsTheSelection) {
    clickFile(editor().File1(), 3);
    addAll();
    EXPECT_EQ(listItems(), kSongs);
    EXPECT_EQ(tableNames(), kSongs);
    // Add all takes every listed file and leaves file 3's selection, whereas the add button clears
    // the files it added.
    EXPECT_TRUE(editor().File1()->selected(3));
    click(editor().DelAll());
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_EQ(stak().GetSize(), 0);
    EXPECT_EQ(jukebox().EntryCount, 0);
    EXPECT_FALSE(editor().DelAll()->isEnabled());
    // The table's current entry is the last one gone, as deleting from the top leaves it.
    EXPECT_TRUE(stak().FileBase().endsWith(kSongs.last())) << stak().FileBase().toStdString();
    EXPECT_EQ(jukebox().LastResult, 0);
}

// Added files take their own title (the first track's name, here in Shift-JIS) as the
// entry's title while "曲名をファイルから取る" is on, as it is at first; off, none, as before,
// though with titles shown the file's own title still stands for the missing one. The choice
// is kept in the settings.
TEST_F(FileAppTest, AddedFilesTakeTheirOwnTitlesWhileTheBoxIsOn) {
    // A one-track file: a track-name meta event (type 0x03), then note 60 switched on at tick 0
    // and off 96 ticks later.
    smf::TrackWriter t;
    t.meta(0, 0x03, std::string("\x92\xa9\x82\xcc\x8c\xf5")); // 朝の光
    t.event(0, {0x90, 60, 100});
    t.event(96, {0x80, 60, 0});
    const smf::Bytes bytes = smf::file(0, 96, {t.body(96)});
    // Overwrites the first song with this file, so exactly one of the six carries its own title.
    writeFile(QStringLiteral("songs/01 朝.mid"),
              QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    EXPECT_TRUE(editor().TitlesFromFiles()->isChecked());
    // Titles are switched on before adding, so the new items show their titles as they are made.
    click(editor().DispTitle());
    addAll();
    QStringList shown = kSongs;
    shown[0] = QStringLiteral("朝の光");
    EXPECT_EQ(listItems(), shown);
    // The table keeps the file names; only the items change.
    EXPECT_EQ(tableNames(), kSongs);
    EXPECT_EQ(list().ItemFont(0), 1); // a titled entry, as the entry dialog marks one
    EXPECT_EQ(list().ItemFont(1), 0);
    // Entry 1's file has no title, so its title stays empty.
    ASSERT_EQ(stak().GetInfo(1), 0);
    EXPECT_TRUE(stak().FileTitle().isEmpty());

    // Switching the box off is stored on the jukebox at once.
    click(editor().TitlesFromFiles());
    EXPECT_FALSE(jukebox().titlesFromFiles());
    click(editor().DelAll());
    addAll();
    // Added again with the box off, entry 0 gets no title in the table.
    ASSERT_EQ(stak().GetInfo(0), 0);
    EXPECT_TRUE(stak().FileTitle().isEmpty());
    // Titles shown, an entry without one shows the file's own, in the plain font.
    EXPECT_EQ(listItems(), shown);
    // Its item still shows the file's own title, but in font 0, the font of entries without a
    // title of their own.
    EXPECT_EQ(list().ItemFont(0), 0);
    click(editor().DispTitle());
    EXPECT_EQ(listItems(), kSongs);
    // The choice is written to the settings file as 0.
    QFile conf(path(QStringLiteral("config/orbelo32.conf")));
    ASSERT_TRUE(conf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(conf.readAll().contains("titles-from-files=0"));
    expectInSync();
}

// The change flags through every button of the editor, from a list just saved.
struct FlagRow {
    // One row per editor action: the action to run, and the exact values the two change flags must
    // hold after it.
    const char* name;
    std::function<void(FileAppTest&)> act;
    int dataChanged;
    int tableEdited;
};

class FlagTest : public FileAppTest, public ::testing::WithParamInterface<FlagRow> {};

TEST_P(FlagTest, ButtonsSetTheChangeFlags) {
    // One entry is cut first, so that a paste has something to take.
    addAll();
    clickItem(listControl(), 2);
    clickItem(listControl(), 2, Qt::RightButton, Qt::ShiftModifier); // one entry cut
    // ClearChanged brings both flags to 0, as after a save; the ASSERTs confirm that starting
    // point.
    jukebox().ClearChanged();
    ASSERT_EQ(jukebox().DataChanged, 0);
    ASSERT_EQ(jukebox().TableEdited, 0);
    GetParam().act(*this);
    EXPECT_EQ(jukebox().DataChanged, GetParam().dataChanged);
    EXPECT_EQ(jukebox().TableEdited, GetParam().tableEdited);
    expectInSync();
}

// Rows whose button finds nothing to act on (no file selected, no file listed, no item current)
// still expect 1 and -1. A cut sets only DataChanged. Pasting the entry cut in the setup, like the
// Shift+Ctrl left click, leaves both at 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, FlagTest,
    ::testing::Values(FlagRow{"AddWithNothingSelected",
                              [](FileAppTest& t) { t.click(t.editor().AppOne()); }, 1, -1},
                      FlagRow{"AddAllOfAnEmptyFileList",
                              [](FileAppTest& t) {
                                  // A pattern that matches no file empties the file list before
                                  // add all.
                                  t.editor().Path()->setEditText(QStringLiteral("none*"));
                                  t.click(t.editor().AppAll());
                              },
                              1, -1},
                      FlagRow{"DeleteWithNoItemSelected",
                              [](FileAppTest& t) { t.click(t.editor().DelOne()); }, 1, -1},
                      FlagRow{"DeleteAll", [](FileAppTest& t) { t.click(t.editor().DelAll()); }, 1,
                              -1},
                      FlagRow{"Cut",
                              [](FileAppTest& t) {
                                  clickItem(t.listControl(), 0);
                                  clickItem(t.listControl(), 0, Qt::RightButton, Qt::ShiftModifier);
                              },
                              1, 0},
                      FlagRow{"Paste",
                              [](FileAppTest& t) {
                                  clickItem(t.listControl(), 0);
                                  clickItem(t.listControl(), 0, Qt::RightButton,
                                            Qt::ControlModifier);
                              },
                              0, 0},
                      FlagRow{"LeftClickWithShiftAndCtrl",
                              [](FileAppTest& t) {
                                  clickItem(t.listControl(), 0, Qt::LeftButton,
                                            Qt::ShiftModifier | Qt::ControlModifier);
                              },
                              0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileAppTest, CutThenPasteMovesTheEntryBeforeTheCurrentItemInPlainStyle) {
    addAll();
    // Entry 4 gets a title, font 1 and colour 3 before the cut, so the test can see which of them
    // survive the move.
    ASSERT_EQ(stak().SetTitle(4, QStringLiteral("五番")), 0);
    list().SetItemFont(4, 1);
    list().SetItemColor(4, 3);
    clickItem(listControl(), 4);
    clickItem(listControl(), 4, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(list().ListIndex(), -1); // no current item after a cut
    // Item 1 is current at the paste, so the cut entry goes in before it: order 0, 4, 1, 2, 3, 5.
    clickItem(listControl(), 1);
    clickItem(listControl(), 1, Qt::RightButton, Qt::ControlModifier);
    const QStringList moved = {kSongs[0], kSongs[4], kSongs[1], kSongs[2], kSongs[3], kSongs[5]};
    EXPECT_EQ(listItems(), moved);
    EXPECT_EQ(tableNames(), moved);
    // The pasted item is drawn in font 0 and colour 0 whatever it had before, while the table
    // entry keeps its title.
    EXPECT_EQ(list().ItemFont(1), 0);
    EXPECT_EQ(list().ItemColor(1), 0);
    ASSERT_EQ(stak().GetInfo(1), 0);
    EXPECT_EQ(stak().FileTitle(), QStringLiteral("五番")); // the entry keeps its fields
}

TEST_F(FileAppTest, PasteWithNothingCutSaysTheBufferIsEmptyAndChangesNothing) {
    addAll();
    ui_.clear();
    clickItem(listControl(), 1);
    clickItem(listControl(), 1, Qt::RightButton, Qt::ControlModifier);
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("バッファが空です"));
    EXPECT_EQ(ui_.messages[0].caption, QStringLiteral("ファイルテーブル"));
    // The list and the table stay exactly as add all left them.
    EXPECT_EQ(listItems(), kSongs);
    EXPECT_EQ(tableNames(), kSongs);
}

TEST_F(FileAppTest, PasteWithoutACurrentItemAppends) {
    addAll();
    // Entry 0 is cut, then every item is deleted. The cut entry is held apart from the list, so it
    // survives DelAll.
    clickItem(listControl(), 0);
    clickItem(listControl(), 0, Qt::RightButton, Qt::ShiftModifier);
    // A list filled anew has no current item; the cut entry waits in the play table.
    click(editor().DelAll());
    addAll();
    ASSERT_EQ(list().ListIndex(), -1);
    // clickBelowItems returns false when the list has no empty area under its items. The ASSERT
    // then stops the test instead of checking a paste that never happened.
    ASSERT_TRUE(clickBelowItems(listControl(), Qt::RightButton, Qt::ControlModifier));
    // With no current item the paste goes to the end, after the six files added again.
    const QStringList appended = {kSongs[0], kSongs[1], kSongs[2], kSongs[3],
                                  kSongs[4], kSongs[5], kSongs[0]};
    EXPECT_EQ(listItems(), appended);
    EXPECT_EQ(tableNames(), appended);
}

TEST_F(FileAppTest, TitleSwitchRewritesTheItemsAndFollowsTheMenu) {
    addAll();
    ASSERT_EQ(stak().SetTitle(0, QStringLiteral("朝の歌")), 0);
    // The editor's box, the main window's menu check and ShowTitles move together.
    click(editor().DispTitle());
    EXPECT_TRUE(program().obMain().DispTitle->isChecked());
    EXPECT_NE(jukebox().ShowTitles, 0);
    QStringList shown = kSongs;
    shown[0] = QStringLiteral("朝の歌"); // entries without a title keep their file name
    EXPECT_EQ(listItems(), shown);
    // Switched from the menu, the box is unchecked and the items go back to their file names.
    program().obMain().DispTitle_Click(); // the menu item switches the box back
    EXPECT_FALSE(editor().DispTitle()->isChecked());
    EXPECT_EQ(jukebox().ShowTitles, 0);
    EXPECT_EQ(listItems(), kSongs);
}

TEST_F(FileAppTest, DoubleClickWithoutACurrentItemReportsABadIndex) {
    addAll();
    ui_.clear();
    // Called directly after add all, when no item is current.
    editor().SelList_DblClick();
    ASSERT_EQ(ui_.messages.size(), 1);
    EXPECT_EQ(ui_.messages[0].text, QStringLiteral("パラメータに誤りがあります"));
    EXPECT_FALSE(entryDialog().isVisible());
}

TEST_F(FileAppTest, OkRestartsTheEditedOrderAndHidesTheEntryDialog) {
    addAll();
    // The double click makes item 3 current and opens its entry dialog.
    doubleClickItem(listControl(), 3);
    ASSERT_TRUE(entryDialog().isVisible());
    click(editor().EndButt());
    EXPECT_FALSE(editor().isVisible());
    EXPECT_FALSE(entryDialog().isVisible());
    // OK rebuilds the play order and sets the index to its first entry.
    EXPECT_EQ(jukebox().PlayIndex, 0); // the first entry of the rebuilt order
    // Open again: the items are still there.
    program().obMain().FileEdit_Click();
    EXPECT_EQ(listItems(), kSongs);
}

TEST_F(FileAppTest, FrameCloseDoesWhatOkDoesAndKeepsTheItems) {
    addAll();
    // Closing the frame runs the same path as OK: the order is rebuilt and PlayIndex is 0.
    editor().close();
    EXPECT_FALSE(editor().isVisible());
    EXPECT_EQ(jukebox().PlayIndex, 0);
    // With the flags cleared, the next OK sees an unchanged list.
    jukebox().ClearChanged();
    program().obMain().FileEdit_Click();
    EXPECT_EQ(listItems(), kSongs);
    // OK with nothing changed: the entry after the current one.
    click(editor().EndButt());
    EXPECT_EQ(jukebox().PlayIndex, 1);
}

TEST_F(FileAppTest, ActivationEnablesTheDeleteButtonsExactlyWhenTheTableHasEntries) {
    // An entry is put in the table, the list and the jukebox's count directly, bypassing the
    // buttons, so the delete buttons' state comes from activation alone.
    ASSERT_EQ(stak().AddFile(path(QStringLiteral("songs/04.mid")), 0, 0, 0), 0);
    editor().SelListAddItem(QStringLiteral("04.mid"), 0, 0);
    jukebox().EntryCount = 1;
    editor().hide();
    program().obMain().FileEdit_Click();
    // Making the editor the active window runs its activation handler; settle delivers that event
    // before the buttons are read.
    QApplication::setActiveWindow(&editor());
    settle();
    EXPECT_TRUE(editor().DelOne()->isEnabled());
    EXPECT_TRUE(editor().DelAll()->isEnabled());
}

TEST_F(FileAppTest, AddingIsCancelledBetweenFilesAndKeepsWhatWasAdded) {
    class CancelAfter final : public WorkProgress {
    public:
        explicit CancelAfter(int n) : n_(n) {}
        void begin(int) override {}
        // Asks to stop once n files are done. With n at 4, step(4) is the first call to return
        // false, and four files stay added.
        bool step(int done) override { return done < n_; }
        void end() override {}

    private:
        int n_;
    };
    // The editor uses this progress for the next add instead of its own.
    editor().setWorkProgress(std::make_unique<CancelAfter>(4));
    addAll();
    EXPECT_EQ(listItems(), kSongs.mid(0, 4));
    EXPECT_EQ(tableNames(), kSongs.mid(0, 4));
    EXPECT_EQ(jukebox().EntryCount, 4);
    EXPECT_TRUE(editor().DelAll()->isEnabled());
}

TEST_F(FileAppTest, LongAddingShowsACancellableProgressDialogAndKeepsWhatWasAdded) {
    // A clock that moves on 100 ms at every look: the work "takes" 100 ms a file.
    qint64 now = 0;
    ProgressDialogWork* work = nullptr;
    bool shown = false;
    // now is advanced by 100 at every read of the clock, so each file seems to take 100 ms. work
    // is still null while the progress is being made; it is set just below, and the lambda checks
    // it before use.
    auto progress = std::make_unique<ProgressDialogWork>(&editor(), QStringLiteral("追加"), [&] {
        // At the first look that finds the dialog, its cancel button is clicked; shown keeps it
        // from being clicked again.
        if (work && work->dialog() && !shown) {
            // The user sees the dialog and presses its cancel button.
            shown = work->dialog()->isVisible();
            auto* cancel = work->dialog()->findChild<QPushButton*>();
            EXPECT_NE(cancel, nullptr);
            if (cancel)
                QTest::mouseClick(cancel, Qt::LeftButton);
        }
        return now += 100;
    });
    work = progress.get();
    editor().setWorkProgress(std::move(progress));
    addAll();
    EXPECT_TRUE(shown); // after half a second, not before
    // Cancelled during the add, five files stay in the list, the table and the jukebox's count.
    EXPECT_EQ(listItems(), kSongs.mid(0, 5));
    EXPECT_EQ(tableNames(), kSongs.mid(0, 5));
    EXPECT_EQ(jukebox().EntryCount, 5);
    EXPECT_EQ(work->dialog(), nullptr); // gone with the work
}

TEST_F(FileAppTest, ShortAddingShowsNoProgressDialog) {
    qint64 now = 0;
    ProgressDialogWork* work = nullptr;
    bool shown = false;
    auto progress = std::make_unique<ProgressDialogWork>(&editor(), QStringLiteral("追加"), [&] {
        // shown latches: once any look finds a dialog, it stays true.
        shown = shown || (work && work->dialog());
        return now += 50; // 50 ms a file: six files stay under half a second
    });
    work = progress.get();
    editor().setWorkProgress(std::move(progress));
    addAll();
    // Six files at 50 ms reach only 300 ms, so no dialog was ever made.
    EXPECT_FALSE(shown);
    EXPECT_EQ(listItems(), kSongs);
}

TEST_F(FileAppTest, AFileWhosePathTheTableCannotHoldIsRefusedAndStaysSelected) {
    // The character lies between U+0800 and U+FFFF, so it takes three bytes in UTF-8 and eighty of
    // them make 240 bytes. With the folder's own path and "/x.mid" added, the full path goes over
    // 255 bytes.
    const QString deep = QStringLiteral("songs/") + QString(80, QChar(0x9577)); // 240 bytes
    writeMidi(deep + QStringLiteral("/x.mid"), 500);
    writeMidi(deep + QStringLiteral("/y.mid"), 500);
    editor().Dir1()->setPath(path(deep));
    ASSERT_EQ(editor().File1()->listCount(), 2);
    ui_.clear();
    clickFile(editor().File1(), 0);
    clickFile(editor().File1(), 1, Qt::ControlModifier);
    click(editor().AppOne());
    // Both in one message, each named.
    ASSERT_EQ(ui_.messages.size(), 1);
    // Five lines: the count, an unchecked second line, the reason, and one path per refused file.
    const QStringList lines = ui_.messages[0].text.split(u'\n');
    ASSERT_EQ(lines.size(), 5) << ui_.messages[0].text.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("2 個のファイルを追加しませんでした。"));
    EXPECT_EQ(lines[2], QStringLiteral("パスが 255 バイトを超えています:"));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("/x.mid")));
    EXPECT_TRUE(lines[4].endsWith(QStringLiteral("/y.mid")));
    // Nothing goes into the table or the list, and both files stay selected.
    EXPECT_EQ(stak().GetSize(), 0);
    EXPECT_TRUE(listItems().isEmpty());
    EXPECT_TRUE(editor().File1()->selected(0));
    EXPECT_TRUE(editor().File1()->selected(1));
}

TEST_F(FileAppTest, AnUnreadableDriveTakesTheDriveListBackToTheFolderShown) {
    const QString songs = QDir(path(QStringLiteral("songs"))).absolutePath();
    // Two drives: the songs folder, and one whose folder does not exist.
    editor().Drive1()->setDrives({{QStringLiteral("songs"), songs},
                                  {QStringLiteral("gone"), path(QStringLiteral("no medium"))}});
    editor().Drive1()->setDriveOf(songs);
    // The unreadable drive is chosen twice. Each time the drive list goes back to index 0 and the
    // folder shown stays the songs folder, so the first failure does not let the second choice
    // through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        editor().Drive1()->setCurrentIndex(1);
        EXPECT_EQ(editor().Drive1()->currentIndex(), 0);
        EXPECT_EQ(editor().Dir1()->path(), songs);
    }
    // The file list still shows the six songs.
    EXPECT_EQ(editor().File1()->listCount(), kSongs.size());
}

TEST_F(FileAppTest, Screenshot) {
    addAll();
    // Titles and groups given in the entry data dialog, as a user gives them.
    const QStringList titles = {QStringLiteral("朝の光"),       QStringLiteral("昼下がりのワルツ"),
                                QStringLiteral("夜想曲 第2番"), QString(),
                                QStringLiteral("春の海"),       QStringLiteral("さくら")};
    // Each item is opened in the entry dialog. Item i gets a title unless its title is empty (item
    // 3), and i + 1 clicks on the group slider's arrow, so item 5 ends in group 6.
    for (int i = 0; i < titles.size(); ++i) {
        doubleClickItem(listControl(), i);
        if (!titles[i].isEmpty())
            testing::typeText(program().propaty().TitleText(), titles[i]);
        for (int g = 0; g < i + 1; ++g)
            clickArrow(program().propaty().GrpSlider(), true);
    }
    program().propaty().hide();
    click(editor().DispTitle());
    clickItem(listControl(), 2);
    const QString file = testing::saveScreenshot(&editor(), QStringLiteral("fileapp"));
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // Each item's text is drawn in its group's colour: the sixth's in group 6's purple, the
    // second's in group 2's dark red (the list's sixteen fixed colours).
    QAbstractItemView* view = testing::listView(listControl());
    // An item's rectangle is in viewport coordinates. Shifting it by the viewport's position in
    // the editor puts it in the screenshot's coordinates, since the shot is of the whole editor.
    auto itemArea = [&](int i) {
        return view->visualRect(view->model()->index(i, 0))
            .translated(view->viewport()->mapTo(&editor(), QPoint(0, 0)));
    };
    const QColor purple(128, 0, 128);
    const QColor darkRed(128, 0, 0);
    // pixelsOf counts the pixels in the area within 30 of the colour. More than ten of the right
    // colour, and none of the other, show each item drawn in its own group's colour.
    EXPECT_GT(testing::pixelsOf(shot, itemArea(5), purple, 30), 10);
    EXPECT_EQ(testing::pixelsOf(shot, itemArea(5), darkRed, 30), 0);
    EXPECT_GT(testing::pixelsOf(shot, itemArea(1), darkRed, 30), 10);
    EXPECT_EQ(listItems()[1], QStringLiteral("昼下がりのワルツ"));
    EXPECT_EQ(list().ItemColor(5), 6);
    EXPECT_EQ(list().ItemFont(3), 0);
}

// ---- the invariant under long random sequences -------------------------------------------

struct ModelEntry {
    // One expected table entry. id stays with the entry through cuts and pastes, and shown is what
    // its list item must read.
    int id;
    QString name;
    QString title;
    QString shown; // the item's text
};

class RandomEditing : public FileAppTest, public ::testing::WithParamInterface<unsigned> {
protected:
    // model_ is the expected table, in order. cut_ is a stack: the last entry cut is the first one
    // pasted.
    std::vector<ModelEntry> model_;
    std::vector<ModelEntry> cut_;
    int nextId_ = 0;
    int shownId_ = -1; // entry in the entry data dialog
    // titles_ mirrors the editor's title box, which starts off.
    bool titles_ = false;

    // A new entry has no title, so its item shows the file name whether titles are on or off.
    void append(const QString& name) { model_.push_back({nextId_++, name, QString(), name}); }
    void check(const std::string& step) {
        SCOPED_TRACE(step);
        const int n = int(model_.size());
        // Sizes first: the table, the list and the jukebox's count must all equal the model's.
        ASSERT_EQ(stak().GetSize(), n);
        ASSERT_EQ(list().ListCount(), n);
        ASSERT_EQ(jukebox().EntryCount, n);
        for (int i = 0; i < n; ++i) {
            // Entry i's name and title are read through GetFile and GetInfo, each returning 0 on
            // success. Item i's text must equal the model's shown text.
            ASSERT_EQ(stak().GetFile(qint16(i)), 0);
            ASSERT_EQ(stak().FileBase(), model_[i].name) << "entry " << i;
            ASSERT_EQ(stak().GetInfo(qint16(i)), 0);
            ASSERT_EQ(stak().FileTitle(), model_[i].title) << "entry " << i;
            ASSERT_EQ(list().List(qint16(i)), model_[i].shown) << "item " << i;
        }
        // With no entry shown, the dialog must be hidden. With one shown, the dialog's index must
        // be that entry's current position, which moves when entries are cut or pasted before it.
        if (shownId_ < 0) {
            ASSERT_FALSE(entryDialog().isVisible());
            return;
        }
        ASSERT_TRUE(entryDialog().isVisible());
        const auto at = std::find_if(model_.begin(), model_.end(),
                                     [&](const ModelEntry& e) { return e.id == shownId_; });
        ASSERT_NE(at, model_.end());
        ASSERT_EQ(program().propaty().PropIndex(), int(at - model_.begin()));
        ASSERT_EQ(entryDialog().fname()->text(), at->name);
        ASSERT_EQ(entryDialog().TitleText()->text(), at->title);
    }
    // Once the shown entry has been deleted or cut, the dialog is expected to be hidden from then
    // on.
    void forgetShownIfGone() {
        if (std::none_of(model_.begin(), model_.end(),
                         [&](const ModelEntry& e) { return e.id == shownId_; }))
            shownId_ = -1;
    }
};

TEST_P(RandomEditing, ItemIStaysEntryIThroughEveryStep) {
    std::mt19937 rng(GetParam());
    // pick(n) draws uniformly from 0 to n - 1. Two of the ten ops add and two cut, so the list
    // tends to grow.
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    FileList* files = editor().File1();
    const int fileCount = files->listCount();
    ASSERT_EQ(fileCount, kSongs.size());
    for (int step = 0; step < 160; ++step) {
        const int n = int(model_.size());
        const int op = pick(10);
        std::string what;
        // Most steps first click an item of the list (when it has any), as a user does.
        const bool choose = n > 0 && pick(4) != 0;
        const int chosen = choose ? pick(n) : -1;
        // The click happens three times in four when the list has items. The title switch (op 9)
        // never clicks, and runs with whatever item is already current.
        if (choose && op != 9)
            clickItem(listControl(), chosen);
        // Read after any click: -1 when nothing is current, as after a delete or a cut.
        const int current = list().ListIndex();
        switch (op) {
        case 0:
        case 1: { // add a few selected files
            what = "add";
            // a and b may be the same file, so the files actually selected are read back instead
            // of being taken from a and b.
            const int a = pick(fileCount), b = pick(fileCount);
            clickFile(files, a);
            clickFile(files, b, Qt::ControlModifier);
            std::vector<int> sel;
            for (int i = 0; i < fileCount; ++i)
                if (files->selected(i))
                    sel.push_back(i);
            click(editor().AppOne());
            // Appended in the file list's order, as the add button does.
            for (int i : sel)
                append(files->list(i));
            break;
        }
        case 2:
            what = "add all";
            // Add all is skipped above 40 entries, which keeps the list bounded: each add all adds
            // six.
            if (n > 40)
                break;
            click(editor().AppAll());
            for (int i = 0; i < fileCount; ++i)
                append(files->list(i));
            break;
        case 3:
            what = "delete";
            click(editor().DelOne());
            // Delete removes only the current item; with none current, the model does not change.
            if (current >= 0)
                model_.erase(model_.begin() + current);
            forgetShownIfGone();
            break;
        case 4:
            what = "delete all";
            // Delete all goes through only one time in four, so the list can grow long.
            if (pick(4) != 0)
                break;
            click(editor().DelAll());
            model_.clear();
            forgetShownIfGone();
            break;
        case 5:
        case 6:
            what = "cut";
            if (current >= 0) {
                clickItem(listControl(), current, Qt::RightButton, Qt::ShiftModifier);
                cut_.push_back(model_[current]);
                model_.erase(model_.begin() + current);
                forgetShownIfGone();
            } else {
                // With no current item, the Shift right click lands below the items, and the model
                // expects no change.
                clickBelowItems(listControl(), Qt::RightButton, Qt::ShiftModifier);
            }
            break;
        case 7: {
            what = "paste";
            ui_.clear();
            int at = current;
            if (current >= 0)
                clickItem(listControl(), current, Qt::RightButton, Qt::ControlModifier);
            else if (!clickBelowItems(listControl(), Qt::RightButton, Qt::ControlModifier))
                break; // no place without an item to click on
            // With nothing cut, the buffer-empty message must be the only one shown, and the model
            // is left as it was.
            if (cut_.empty()) {
                ASSERT_EQ(ui_.texts(), QStringList{QStringLiteral("バッファが空です")});
                break;
            }
            // No current item means the paste goes after the last entry.
            if (at < 0)
                at = n;
            // The entry pasted is the last one cut, with its id and title unchanged.
            ModelEntry e = cut_.back();
            cut_.pop_back();
            e.shown = e.name; // a pasted item shows its file name
            model_.insert(model_.begin() + at, e);
            break;
        }
        case 8:
            what = "double click and title";
            if (n == 0)
                break;
            {
                // Uses the item clicked before, or any item if none was clicked.
                const int item = chosen >= 0 ? chosen : pick(n);
                doubleClickItem(listControl(), item);
                // From here on, the check expects the dialog open on this entry.
                shownId_ = model_[item].id;
                if (pick(2) == 0) {
                    // Half the time a title is typed, numbered by step so each is distinct. The
                    // model's title takes it at once while shown is left as it was, so typing must
                    // not rewrite the list item.
                    const QString typed = QStringLiteral("曲%1").arg(step);
                    entryDialog().TitleText()->selectAll();
                    testing::typeText(entryDialog().TitleText(), typed);
                    model_[item].title = typed;
                }
            }
            break;
        case 9:
            what = "title switch";
            click(editor().DispTitle());
            titles_ = !titles_;
            // With titles on, an entry with a title shows it, and one without shows its name.
            for (ModelEntry& e : model_)
                e.shown = titles_ && !e.title.isEmpty() ? e.title : e.name;
            break;
        }
        // The step's number and op go into the trace of any failure.
        check("step " + std::to_string(step) + ": " + what);
        // An ASSERT inside check only leaves check, so a fatal failure is caught here to stop at
        // the first broken step.
        if (HasFatalFailure())
            return;
    }
}

// Each seed replays the same 160 steps with the same standard library; the distributions' output
// is not fixed across library implementations.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomEditing, ::testing::Values(1u, 7u, 2024u, 90210u));

} // namespace
} // namespace orbelo::app::test
