// The entry data dialog as a user meets it: opened by a double click on the list editor's
// entry list, edits reaching the play table with every keystroke, the item's font and colour
// following, the number boxes and their arrows, following its entry when the list editor
// moves it, and stepping through the play order with the main window's buttons.

#include "DialogFixture.h"

#include <QDir>
#include <QLabel>

namespace orbelo::app::test {
namespace {

using testing::clickArrow;
using testing::clickItem;
using testing::doubleClickItem;

// Six file names with differently cased extensions; entry 3 is "04.mid", the entry SetUp gives a
// title and numbers.
const QStringList kSongs = {QStringLiteral("01 朝.mid"), QStringLiteral("02 昼.MID"),
                            QStringLiteral("03 夜.Mid"), QStringLiteral("04.mid"),
                            QStringLiteral("05.mid"),    QStringLiteral("06.mid")};

// SetUp opens the list editor on the six songs and adds them all. Entry 3 is then given a title,
// and through SetInfo(index, flag, priority, group) the numbers flag 77, priority 5 and group 2,
// as AStoredNumberOutsideTheArrowsRangeIsShownAndKept's argument order confirms.
class PropatyTest : public DialogFixture {
public:
    void SetUp() override {
        DialogFixture::SetUp();
        openEditor(kSongs);
        click(editor().AppAll());
        // Entry 3: a title, group 2, priority 5 and a flag the dialog must keep.
        ASSERT_EQ(stak().SetTitle(3, QStringLiteral("夜の曲")), 0);
        ASSERT_EQ(stak().SetInfo(3, 77, 5, 2), 0);
    }
    // The dialog is made the active window so that the key clicks of the tests reach it.
    void open(int index) {
        doubleClickItem(listControl(), index);
        ASSERT_TRUE(entryDialog().isVisible());
        QApplication::setActiveWindow(&entryDialog());
    }
    struct Stored {
        qint32 flag;
        qint16 pri, grp;
        QString title;
    };
    // GetInfo(i) loads entry i into the stak's current-entry fields, and the accessors then read
    // those fields, so they must come after that call.
    Stored stored(qint16 i) {
        EXPECT_EQ(stak().GetInfo(i), 0);
        return {stak().FileFlag(), stak().FilePriority(), stak().FileGroup(), stak().FileTitle()};
    }
    // A text entered in one edit (pasted), as the number rule reads a whole text.
    static void paste(QLineEdit* box, const QString& text) {
        box->selectAll();
        box->insert(text);
    }
};

TEST_F(PropatyTest, DoubleClickShowsTheEntry) {
    open(3);
    // The folder is shown as an absolute path ending in '/', separately from the file name.
    EXPECT_EQ(entryDialog().dirname()->text(),
              QDir(path(QStringLiteral("songs"))).absolutePath() + QLatin1Char('/'));
    EXPECT_EQ(entryDialog().fname()->text(), QStringLiteral("04.mid"));
    EXPECT_EQ(entryDialog().TitleText()->text(), QStringLiteral("夜の曲"));
    EXPECT_EQ(entryDialog().GrpText()->text(), QStringLiteral("2"));
    EXPECT_EQ(entryDialog().PriText()->text(), QStringLiteral("5"));
    EXPECT_EQ(entryDialog().GrpSlider()->value(), 2);
    EXPECT_EQ(entryDialog().PriSlider()->value(), 5);
    EXPECT_EQ(entryDialog().PropIndex(), 3);
    // Filling stored nothing.
    const Stored s = stored(3);
    EXPECT_EQ(s.flag, 77);
    EXPECT_EQ(s.pri, 5);
    EXPECT_EQ(s.grp, 2);
}

// The main window's PlayIndex set before opening, and the caption the dialog is then expected to
// have.
struct CaptionRow {
    qint16 playIndex;
    const char* caption;
};

class PropatyCaption : public PropatyTest, public ::testing::WithParamInterface<CaptionRow> {};

// The caption follows the main window's position, not the entry opened (5). PlayIndex 2 gives
// "[3/6]", 5 gives "[6/6]", and -1 leaves the number before the slash empty.
TEST_P(PropatyCaption, NamesThePositionLoadedInTheMainWindow) {
    jukebox().PlayIndex = GetParam().playIndex;
    open(5);
    EXPECT_EQ(entryDialog().windowTitle().toStdString(), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Rows, PropatyCaption,
                         ::testing::Values(CaptionRow{2, "設定データ  [3/6]"},
                                           CaptionRow{-1, "設定データ  [/6]"},
                                           CaptionRow{5, "設定データ  [6/6]"}));

// The item starts in font 0. The first typed character already stores the title and switches the
// item to font 1.
TEST_F(PropatyTest, EveryKeystrokeOfTheTitleIsStoredAndMakesTheItemBold) {
    open(1);
    QLineEdit* title = entryDialog().TitleText();
    EXPECT_EQ(list().ItemFont(1), 0);
    testing::typeText(title, QStringLiteral("昼"));
    EXPECT_EQ(stored(1).title, QStringLiteral("昼"));
    EXPECT_EQ(list().ItemFont(1), 1);
    testing::typeText(title, QStringLiteral("の歌"));
    EXPECT_EQ(stored(1).title, QStringLiteral("昼の歌"));
    // Three backspaces remove the three characters of "昼の歌", so the stored title becomes empty
    // while the item stays bold. Entries 0 and 2 are untouched.
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(title, Qt::Key_Backspace);
    EXPECT_EQ(stored(1).title, QString());
    EXPECT_EQ(list().ItemFont(1), 1); // stays bold until the list is rebuilt
    EXPECT_EQ(stored(0).title, QString());
    EXPECT_EQ(stored(2).title, QString());
}

// The group and the priority rows work alike; only the group colours the list's item.
struct NumberField {
    const char* name;
    // Member pointers to the dialog's text box and arrow bar for this field.
    QLineEdit* (Propaty::*box)() const;
    NumberBar* (Propaty::*bar)() const;
    // Member pointers into Stored: `stored` is this field's number and `other` the field that must
    // not change.
    qint16 PropatyTest::Stored::*stored;
    qint16 PropatyTest::Stored::*other;
    bool coloursTheItem;
};

const NumberField kGroup{"Group",
                         &Propaty::GrpText,
                         &Propaty::GrpSlider,
                         &PropatyTest::Stored::grp,
                         &PropatyTest::Stored::pri,
                         true};
const NumberField kPriority{"Priority",
                            &Propaty::PriText,
                            &Propaty::PriSlider,
                            &PropatyTest::Stored::pri,
                            &PropatyTest::Stored::grp,
                            false};

// Lets gtest print a parameter by its name instead of its bytes.
void PrintTo(const NumberField& f, std::ostream* os) {
    *os << f.name;
}

class PropatyArrows : public PropatyTest,
                      public ::testing::WithParamInterface<std::pair<NumberField, bool>> {};

// One arrow click moves the number by one: group 2 up gives 3, priority 5 down gives 4. The other
// number and the flag stay, and focus is expected to be in the text box, not on the bar.
TEST_P(PropatyArrows, StoreTheNextNumberKeepTheRestAndTakeNoFocus) {
    const auto& [field, up] = GetParam();
    open(3); // group 2, priority 5, flag 77
    const Stored before = stored(3);
    clickArrow((entryDialog().*field.bar)(), up);
    const Stored s = stored(3);
    const qint16 expected = qint16(before.*field.stored + (up ? 1 : -1));
    EXPECT_EQ(s.*field.stored, expected);
    EXPECT_EQ(s.*field.other, before.*field.other);
    EXPECT_EQ(s.flag, 77);
    // Only a group edit colours the item; after a priority edit the item keeps colour 0, although
    // SetUp gave entry 3 group 2.
    EXPECT_EQ(list().ItemColor(3), field.coloursTheItem ? expected : 0);
    EXPECT_EQ((entryDialog().*field.box)()->text(), QString::number(expected));
    EXPECT_EQ(QApplication::focusWidget(), (entryDialog().*field.box)());
}

INSTANTIATE_TEST_SUITE_P(Rows, PropatyArrows,
                         ::testing::Values(std::pair{kGroup, true}, std::pair{kPriority, false}),
                         [](const auto& info) {
                             // Instances are named from the field name and direction, e.g. GroupUp
                             // and PriorityDown.
                             return std::string(info.param.first.name) +
                                    (info.param.second ? "Up" : "Down");
                         });

TEST_F(PropatyTest, TypingAGroupStoresItWithEveryKeystrokeThatChangesTheNumber) {
    open(0);
    QLineEdit* grp = entryDialog().GrpText();
    // Selecting all first makes the first key replace the text, so "1" stores 1 and the next key
    // "2" stores 12.
    grp->selectAll();
    QTest::keyClick(grp, Qt::Key_1);
    EXPECT_EQ(stored(0).grp, 1);
    QTest::keyClick(grp, Qt::Key_2);
    EXPECT_EQ(stored(0).grp, 12);
    EXPECT_EQ(list().ItemColor(0), 12);
    // Trailing letters do not change the number read, so 12 stays stored and the box keeps "12xy"
    // as typed.
    testing::typeText(grp, QStringLiteral("xy"));
    EXPECT_EQ(stored(0).grp, 12);
    EXPECT_EQ(grp->text(), QStringLiteral("12xy"));
}

// A number in a text box: the number stored, where the arrows then stand, and whether the
// text was refused (not a 16-bit number: nothing stored, the previous number stays).
struct NumberRow {
    // `stored` is the number expected after the paste, `bar` where the arrows then stand, and
    // `refused` whether the text turns red.
    const char* text;
    qint16 stored;
    int bar;
    bool refused;
};

const auto kNumberRows =
    ::testing::Values(NumberRow{"7abc", 7, 7, false}, NumberRow{"abc", 0, 0, false},
                      NumberRow{"2.5", 2, 2, false}, NumberRow{"3.5", 4, 4, false},
                      NumberRow{"&H10", 16, 16, false}, NumberRow{" 1 2", 12, 12, false},
                      NumberRow{"-5", -5, 0, false}, NumberRow{"32767", 32767, 32767, false},
                      NumberRow{"99999", 9, 9, true}, NumberRow{"-40000", 9, 9, true});

void PrintTo(const NumberRow& r, std::ostream* os) {
    *os << '"' << r.text << '"';
}

class PropatyNumbers : public PropatyTest,
                       public ::testing::WithParamInterface<std::tuple<NumberField, NumberRow>> {};

TEST_P(PropatyNumbers, TextIsReadByTheNumberRule) {
    const auto& [field, row] = GetParam();
    QLineEdit* box = (entryDialog().*field.box)();
    open(4);
    // Pasting 9 first gives refused rows a known previous value to keep.
    paste(box, QStringLiteral("9"));
    ASSERT_EQ(stored(4).*field.stored, 9);
    paste(box, QString::fromUtf8(row.text));
    EXPECT_EQ(stored(4).*field.stored, row.stored);
    // Entry 4 got no numbers in SetUp, so the other field must remain 0.
    EXPECT_EQ(stored(4).*field.other, 0);
    EXPECT_EQ((entryDialog().*field.bar)()->value(), row.bar);
    EXPECT_EQ(box->palette().color(QPalette::Text) == QColor(Qt::red), row.refused);
}

// Combine makes 2 × 10 = 20 instances. info.index counts across the whole set, so the names run
// Group_0 to Group_9 and Priority_10 to Priority_19.
INSTANTIATE_TEST_SUITE_P(Rows, PropatyNumbers,
                         ::testing::Combine(::testing::Values(kGroup, kPriority), kNumberRows),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::to_string(info.index);
                         });

TEST_F(PropatyTest, AStoredNumberOutsideTheArrowsRangeIsShownAndKept) {
    // Group -7 and priority -3, both below where the arrow bar can stand.
    ASSERT_EQ(stak().SetInfo(2, 0, -3, -7), 0);
    open(2);
    EXPECT_EQ(entryDialog().GrpText()->text(), QStringLiteral("-7"));
    EXPECT_EQ(entryDialog().PriText()->text(), QStringLiteral("-3"));
    // The text shows -7 while the bar stands at its lower end 0; opening stores nothing, so -7 and
    // -3 remain.
    EXPECT_EQ(entryDialog().GrpSlider()->value(), 0);
    EXPECT_EQ(stored(2).grp, -7);
    EXPECT_EQ(stored(2).pri, -3);
    // The arrow counts from the bar's position 0, not from -7, so one click up stores 1.
    clickArrow(entryDialog().GrpSlider(), true); // from the nearest end
    EXPECT_EQ(stored(2).grp, 1);
}

TEST_F(PropatyTest, FollowsItsEntryWhenTheEditorRemovesOrInsertsBeforeIt) {
    open(3);
    // Deleting entry 1, which lies before the shown entry 3, moves the dialog to index 2, still
    // showing "04.mid".
    clickItem(listControl(), 1);
    click(editor().DelOne());
    EXPECT_TRUE(entryDialog().isVisible());
    EXPECT_EQ(entryDialog().PropIndex(), 2);
    EXPECT_EQ(entryDialog().fname()->text(), QStringLiteral("04.mid"));
    // Cut entry 0 and paste it back before the entry shown.
    clickItem(listControl(), 0);
    // Shift with a right click cuts entry 0, so the shown entry moves to index 1. Ctrl with a
    // right click at 1 pastes it back in front, so the shown entry moves to index 2.
    clickItem(listControl(), 0, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_EQ(entryDialog().PropIndex(), 1);
    clickItem(listControl(), 1);
    clickItem(listControl(), 1, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(entryDialog().PropIndex(), 2);
    // An edit still reaches the entry shown.
    testing::typeText(entryDialog().TitleText(), QStringLiteral("!"));
    // The edit lands on index 2, whose title is "夜の曲", and not on the entry pasted at 1.
    EXPECT_EQ(stored(2).title, QStringLiteral("夜の曲!"));
    EXPECT_EQ(stored(1).title, QString());
}

TEST_F(PropatyTest, ClosesWhenItsEntryIsGone) {
    open(3);
    clickItem(listControl(), 3);
    // Cutting the entry the dialog shows closes it and sets PropIndex to -1; DelAll below does the
    // same.
    clickItem(listControl(), 3, Qt::RightButton, Qt::ShiftModifier);
    EXPECT_FALSE(entryDialog().isVisible());
    EXPECT_EQ(entryDialog().PropIndex(), -1);
    open(0);
    click(editor().DelAll());
    EXPECT_FALSE(entryDialog().isVisible());
    EXPECT_EQ(entryDialog().PropIndex(), -1);
}

TEST_F(PropatyTest, AFailedFillStoresNoFurtherEdits) {
    open(2);
    ui_.clear();
    // Filling with -1 returns 0, shows the parameter error message and sets PropIndex to -1, but
    // leaves the texts of entry 2 in the boxes.
    EXPECT_EQ(entryDialog().FillEntryDialog(-1), 0);
    EXPECT_EQ(ui_.texts(), QStringList{QStringLiteral("パラメータに誤りがあります")});
    EXPECT_EQ(entryDialog().PropIndex(), -1);
    EXPECT_EQ(entryDialog().fname()->text(), QStringLiteral("03 夜.Mid")); // texts kept
    testing::typeText(entryDialog().TitleText(), QStringLiteral("x"));
    paste(entryDialog().GrpText(), QStringLiteral("5"));
    // With PropIndex -1, neither the typed title nor the pasted group reaches entry 2.
    EXPECT_EQ(stored(2).title, QString());
    EXPECT_EQ(stored(2).grp, 0);
}

TEST_F(PropatyTest, NextAndPreviousWorkTheMainWindowAndTheDialogFollows) {
    // EndButt loads the first entry of the order into the main window, so Command2 and Command1
    // have a position to step from.
    click(editor().EndButt()); // loads the first entry of the order
    ASSERT_EQ(jukebox().PlayIndex, 0);
    open(0);
    // Command2 steps the main window on to PlayIndex 1, and the dialog follows to entry 1 with the
    // caption "[2/6]". Command1 steps back.
    click(entryDialog().Command2());
    EXPECT_EQ(jukebox().PlayIndex, 1);
    EXPECT_EQ(entryDialog().PropIndex(), 1);
    EXPECT_EQ(entryDialog().fname()->text(), kSongs[1]);
    EXPECT_EQ(entryDialog().windowTitle(), QStringLiteral("設定データ  [2/6]"));
    click(entryDialog().Command1());
    EXPECT_EQ(entryDialog().PropIndex(), 0);
    EXPECT_EQ(entryDialog().fname()->text(), kSongs[0]);
}

TEST_F(PropatyTest, ExitAndTheFrameHideIt) {
    open(0);
    click(entryDialog().Command3());
    EXPECT_FALSE(entryDialog().isVisible());
    open(0);
    // Closing the window hides it but, unlike removing the entry, keeps PropIndex at 0.
    entryDialog().close();
    EXPECT_FALSE(entryDialog().isVisible());
    EXPECT_EQ(entryDialog().PropIndex(), 0);
}

TEST_F(PropatyTest, TheArrowsNeverKeepTheFocus) {
    open(0);
    // Focus given to an arrow bar by the mouse is passed on to that row's text box.
    entryDialog().GrpSlider()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), entryDialog().GrpText());
    entryDialog().PriSlider()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(QApplication::focusWidget(), entryDialog().PriText());
}

TEST_F(PropatyTest, Screenshot) {
    // Flag 77, priority 12, group 4, so GrpText is expected to read "4".
    ASSERT_EQ(stak().SetInfo(3, 77, 12, 4), 0);
    open(3);
    const QString file = testing::saveScreenshot(&entryDialog(), QStringLiteral("propaty"));
    const QImage shot(file);
    ASSERT_FALSE(shot.isNull());
    // The file's name and the group number are drawn where they belong.
    EXPECT_FALSE(entryDialog().fname()->text().isEmpty());
    EXPECT_TRUE(testing::drawsItsText(entryDialog().fname()));
    EXPECT_EQ(entryDialog().GrpText()->text(), QStringLiteral("4"));
    EXPECT_TRUE(testing::drawsItsText(entryDialog().GrpText()));
}

} // namespace
} // namespace orbelo::app::test
